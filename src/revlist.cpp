// revlist: fills a list with the letters A to J, moves them one by one to the
// front of a second list, and shows each step under Russian labels.

#include <iostream>
#include <list>
#include <string>

#include "console.h"
#include "labels.h"

// The program catches no exception of its own: one that reaches main (an
// allocation that fails, say) ends the process through the C++ runtime,
// as designed. clang-tidy, reading the program with libc++'s headers, says
// that one may.
// NOLINTNEXTLINE(bugprone-exception-escape): ended by the runtime, as above
int main(int /*argc*/, char** /*argv*/) {
  init_console();

  std::list<char> lst;
  std::list<char> revlst;

  // A line end is followed by a flush, so that each line is on the screen as
  // soon as it is complete. A failed write leaves std::cout failed; the run
  // goes on to the wait all the same and says so at the end.
  const auto end_line = [] { std::cout << '\n' << std::flush; };

  for (int i = 0; i <= 9; ++i) lst.push_back(static_cast<char>('A' + i));

  std::cout << to_oem(lst_size_label) << lst.size();
  end_line();

  std::cout << to_oem(lst_contents_label);
  while (!lst.empty()) {
    const auto first = lst.begin();
    std::cout << *first;
    revlst.push_front(*first);
    lst.pop_front();
  }
  end_line();
  end_line();

  std::cout << to_oem(revlst_size_label) << revlst.size();
  end_line();

  std::cout << to_oem(revlst_contents_label);
  for (const char letter : revlst) std::cout << letter;
  std::cout << std::flush;  // so that the last line is on the screen during the wait

  wait_for_key();

  // What went wrong is said after the wait, below all the output, so that
  // it is the last thing the user sees.
  int status = 0;
  const auto report = [&status](const std::string& failure) {
    if (failure.empty()) return;
    std::cerr << "revlist: " << failure << '\n';
    status = 1;
  };
  report(conversion_failure());
  report(input_failure());
  if (!std::cout) report("cannot write to standard output: " + output_failure());
  return status;
}
