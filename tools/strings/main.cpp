// velandra-strings: builds a ".bin" string table from its readable Lua source.
#include <cstdio>
#include <string>

#include "tools/strings/strings_source.h"

// Loads the source into records and writes them only if every check passed; whichever step fails
// leaves its reason in error, which is printed before exiting with 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velandra-strings <source.lua> <table.bin>\n");
    return 2;
  }
  std::vector<lang::StringTableRecord> records;
  std::string error;
  if (!stringtool::ReadSource(argv[1], records, error) || !stringtool::WriteTable(records, argv[2], error)) {
    std::fprintf(stderr, "velandra-strings: %s\n", error.c_str());
    return 1;
  }
  std::printf("velandra-strings: %zu texts written to %s\n", records.size(), argv[2]);
  return 0;
}
