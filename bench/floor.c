/* The least any program can do for revlist's output in a UTF-8 locale: the
   same bytes, in the same five writes, with nothing else. */
#include <string.h>
#include <unistd.h>

static const char *const lines[] = {
    "Размер списка lst = 10\n",
    "Содержимое lst: ABCDEFGHIJ\n",
    "\n",
    "Размер списка revlst = 10\n",
    "Реверсированное содержимое списка: JIHGFEDCBA",
};

int main(void) {
  for (size_t i = 0; i < sizeof lines / sizeof *lines; ++i) {
    const size_t size = strlen(lines[i]);
    if (write(STDOUT_FILENO, lines[i], size) != (ssize_t)size) return 1;
  }
  return 0;
}
