// Writes the fuzz target's starting corpus into the folder DIRECTORY: one
// input for each case of the key tests, in the fuzz target's form (the
// codeset's number in codesets.h, then the bytes sent).
// Usage: write_key_corpus DIRECTORY

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "codesets.h"
#include "key_cases.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_key_corpus DIRECTORY\n");
    return 2;
  }
  int number = 0;
  for (const KeyCase& c : kKeyCases) {
    std::size_t codeset = 0;
    while (codeset < kFuzzCodesetCount && std::strcmp(kFuzzCodesets[codeset], c.codeset) != 0) {
      ++codeset;
    }
    if (codeset == kFuzzCodesetCount) {
      std::fprintf(stderr, "write_key_corpus: the key tests' codeset %s is not in codesets.h\n",
                   c.codeset);
      return 1;
    }
    const std::string path = std::string(argv[1]) + "/key-" + std::to_string(number++);
    std::ofstream file(path, std::ios::binary);
    file << static_cast<char>(codeset) << c.sent;
    if (!file.flush()) {
      std::fprintf(stderr, "write_key_corpus: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
