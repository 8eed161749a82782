// revlist: fills a list with the letters A to J, moves them one by one to the
// front of a second list, and shows each step under Russian labels.

#include <cerrno>
#include <cstring>
#include <iostream>
#include <list>

#include "console.h"

namespace {

// The labels are Windows-1251 bytes, written as escapes so that no source or
// execution character set can change them; to_oem makes them readable.
const char lst_size_label[] =  // "Размер списка lst = "
    "\xD0\xE0\xE7\xEC\xE5\xF0 \xF1\xEF\xE8\xF1\xEA\xE0 lst = ";
const char lst_contents_label[] =  // "Содержимое lst: "
    "\xD1\xEE\xE4\xE5\xF0\xE6\xE8\xEC\xEE\xE5 lst: ";
const char revlst_size_label[] =  // "Размер списка revlst = "
    "\xD0\xE0\xE7\xEC\xE5\xF0 \xF1\xEF\xE8\xF1\xEA\xE0 revlst = ";
const char revlst_contents_label[] =  // "Реверсированное содержимое списка: "
    "\xD0\xE5\xE2\xE5\xF0\xF1\xE8\xF0\xEE\xE2\xE0\xED\xED\xEE\xE5 "
    "\xF1\xEE\xE4\xE5\xF0\xE6\xE8\xEC\xEE\xE5 \xF1\xEF\xE8\xF1\xEA\xE0: ";

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  init_console();

  std::list<char> lst;
  std::list<char> revlst;

  // The run goes on to the wait whatever happens to standard output, but it
  // remembers why the first write failed so that it can say so at the end.
  int write_error = 0;
  const auto flush = [&write_error] {
    std::cout.flush();
    if (!std::cout && write_error == 0) write_error = errno;
  };
  const auto end_line = [&flush] {
    std::cout << '\n';
    flush();
  };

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
  flush();  // so that the last line is on the screen during the wait

  wait_for_key();

  if (!std::cout) {
    std::cerr << "revlist: cannot write to standard output: " << std::strerror(write_error) << '\n';
    return 1;
  }
  return 0;
}
