// Test helper: collects the engine log's lines through its hook.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"

namespace testing_support {

class LogCapture {
 public:
  // Each capture starts the log's run counts afresh: a test binary's earlier tests have used them.
  LogCapture() {
    Lines().clear();
    util::SetLogLineLimits();
    util::Log::Instance().hook = &Hook;
  }
  ~LogCapture() { util::Log::Instance().hook = nullptr; }

  const std::vector<std::string>& lines() const { return Lines(); }
  void Clear() { Lines().clear(); }

  // Index of the first line containing needle at or after from, or -1.
  int Find(std::string_view needle, int from = 0) const {
    for (size_t i = static_cast<size_t>(from); i < Lines().size(); ++i)
      if (Lines()[i].find(needle) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
  bool Contains(std::string_view needle) const { return Find(needle) >= 0; }
  int Count(std::string_view needle) const {
    int count = 0;
    for (const std::string& line : Lines())
      if (line.find(needle) != std::string::npos) ++count;
    return count;
  }
  std::string All() const {
    std::string all;
    for (const std::string& line : Lines()) all += line;
    return all;
  }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Hook(const char* text) { Lines().push_back(text ? text : ""); }
};

}  // namespace testing_support
