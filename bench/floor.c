/* The least any program can do for revlist's output in a UTF-8 locale: the
   same bytes, in the same five writes, with nothing else. transcript.h holds
   the lines of tests/transcript.txt as C strings; bench/run makes it. */
#include <string.h>
#include <unistd.h>

static const char *const lines[] = {
#include "transcript.h"
};

int main(void) {
  for (size_t i = 0; i < sizeof lines / sizeof *lines; ++i) {
    const size_t size = strlen(lines[i]);
    if (write(STDOUT_FILENO, lines[i], size) != (ssize_t)size) return 1;
  }
  return 0;
}
