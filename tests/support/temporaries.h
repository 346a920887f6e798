// What a replaced file's writer left beside it: the names of the atomic
// writer's temporary files for that target, which must be gone after any
// write, successful or not.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testing_support {

inline std::vector<std::string> TemporariesBeside(const std::filesystem::path& target) {
  const std::string prefix = target.filename().string() + ".tmp";
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace testing_support
