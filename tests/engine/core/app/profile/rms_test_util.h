// Shared helpers of the profile-store tests: a scratch folder and file bytes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace rmstest {

// A fresh folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = ::testing::TempDir() + "velandra_rms_XXXXXX";
    // mkdtemp writes the generated name over the trailing X's, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // On failure path_ stays empty, and the destructor then deletes nothing.
    if (::mkdtemp(buf.data())) path_ = buf.data();
  }
  ~ScratchDir() {
    if (!path_.empty()) (void)!::system(("rm -rf '" + path_ + "'").c_str());
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A file that can't be opened reads as an empty string, just like an empty file; Exists tells them
// apart.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Reads little-endian, from the highest byte down: 2C 01 00 00 gives 300. at() throws when the
// four bytes run past the end.
inline uint32_t U32At(const std::string& bytes, std::size_t at) {
  uint32_t v = 0;
  // Without the unsigned cast, a byte of 0x80 or more could sign-extend and overwrite the higher
  // bits.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return v;
}

// Inverse of U32At; overwrites in place and never grows the string.
inline void PutU32At(std::string& bytes, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline float F32At(const std::string& bytes, std::size_t at) {
  uint32_t v = U32At(bytes, at);
  float f;
  // Copies the bit pattern, not the numeric value: 0x3F800000 becomes 1.0.
  std::memcpy(&f, &v, 4);
  return f;
}

// Collects log lines while alive.
using LogCapture = testing_support::LogCapture;

}  // namespace rmstest
