// Finding the game folder.
#include "game/shell/game_folder.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

bool HoldsGame(const std::string& folder, const std::function<bool(const std::string&)>& exists) {
  if (folder.empty()) return false;
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  return exists(base + "velandra.arc") || exists(base + "config.ini");
}

}  // namespace

std::string ChooseGameFolder(const std::string& working, const std::string& program,
                             const std::function<bool(const std::string&)>& exists) {
  if (HoldsGame(working, exists)) return working;
  if (HoldsGame(program, exists)) return program;
  return working;
}

std::string EnterGameFolder() {
  std::error_code error;
  // A working folder removed while a shell still stood in it has no path: it holds no game, and
  // the program's own folder is looked at all the same.
  const std::filesystem::path current = std::filesystem::current_path(error);
  const std::string working = error ? std::string() : current.string();
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string program = error ? std::string() : self.parent_path().string();
  const std::string chosen = ChooseGameFolder(working, program, [](const std::string& path) {
    std::error_code e;
    return std::filesystem::exists(path, e);
  });
  if (chosen.empty() || chosen == working || chdir(chosen.c_str()) != 0) return std::string();
  return chosen;
}
