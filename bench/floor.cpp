// revlist's output in a UTF-8 locale through std::cout, with the same
// flushes, and none of its own work: no lists, no locale, no conversion.
#include <iostream>

int main() {
  std::cout << "Размер списка lst = 10\n" << std::flush;
  std::cout << "Содержимое lst: ABCDEFGHIJ\n" << std::flush;
  std::cout << "\n" << std::flush;
  std::cout << "Размер списка revlst = 10\n" << std::flush;
  std::cout << "Реверсированное содержимое списка: JIHGFEDCBA" << std::flush;
  return 0;
}
