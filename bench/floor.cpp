// revlist's output in a UTF-8 locale through std::cout, with the same
// flushes, and none of its own work: no lists, no locale, no conversion.
// transcript.h holds the lines of tests/transcript.txt; bench/run makes it.
#include <iostream>

namespace {
const char* const lines[] = {
#include "transcript.h"
};
}  // namespace

int main() {
  for (const char* const line : lines) std::cout << line << std::flush;
  return 0;
}
