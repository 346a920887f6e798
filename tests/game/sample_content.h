// Test helper: the bytes of a file of the sample game's content tree (content/game/<name>).
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

inline std::string SampleFile(const std::string& name) {
  std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/content/game/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
