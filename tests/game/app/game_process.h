// The velandra executable as the end-to-end tests start it: in a base folder of its own with its
// own app-data folder, headless, and waited for; and the files it writes, read back.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace shell_test {

namespace fs = std::filesystem;

inline const char* kGame = VELANDRA_BINARY_DIR "/game/velandra";

// The game's exit codes: after a run that ended, and when it made no window (a failed display,
// or a second copy turned away: the log and the error output tell which).
inline constexpr int kRunEnded = 0;
inline constexpr int kNoWindow = 255;

// Starts the game in a base folder with its own app-data folder; its
// standard error goes to errFile when one is given.
// Every game a test started; one a failed check left running is killed at the
// test's end, so that it cannot hold the test run open.
inline std::vector<pid_t> g_started;

using Env = std::vector<std::pair<std::string, std::string>>;

inline std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether a run may leave its pixels undrawn: only one whose input file asks for no screenshot,
// as a screenshot is the only way a test sees what the game drew.
inline bool DrawsUnseen(const fs::path& base, const Env& env) {
  for (const auto& [name, value] : env)
    if (name == "VELANDRA_INPUT_FILE") return Read(base / value).find("screenshot") == std::string::npos;
  return true;
}

// A run whose pixels no test reads has Mesa's software rasteriser skip the shading of its
// fragments: three quarters of such a run's CPU time went there. Everything else (our GL device,
// the draws it sends, the textures it uploads and reads back for hit masks) stays as it is, and a
// driver that does not know the switch ignores it. A run's own LP_PERF entry wins, and so does one in
// the test's environment (`LP_PERF= ctest` shades everything); the benchmarks give an empty one:
// they measure the whole drawing.
inline void ShadeOnlyWhatIsSeen(const fs::path& base, Env& env) {
  if (getenv("LP_PERF")) return;
  for (const auto& entry : env)
    if (entry.first == "LP_PERF") return;
  if (!DrawsUnseen(base, env)) return;
  env.emplace_back("LP_PERF", "no_shade");
  // Mesa's shader cache (one per user, whatever HOME says) does not key its entries by the switch:
  // a shader compiled unshaded, kept there, failed a later run that shades everything.
  env.emplace_back("MESA_SHADER_CACHE_DISABLE", "true");
}

// `inChild` runs in the started process just before the game replaces it (limits, rights), and
// may end it with _exit. `program` is the game's executable, the build's unless a copy is wanted.
inline pid_t Start(const fs::path& base, const fs::path& data, const fs::path& errFile = fs::path(), Env env = {},
                   const std::function<void()>& inChild = {}, const fs::path& program = kGame) {
  ShadeOnlyWhatIsSeen(base, env);
  const pid_t pid = fork();
  if (pid > 0) g_started.push_back(pid);
  if (pid == 0) {
    if (!errFile.empty()) {
      const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 2) < 0) _exit(127);
      close(fd);
    }
    if (chdir(base.c_str()) != 0) _exit(127);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (inChild) inChild();
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

inline int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  g_started.erase(std::remove(g_started.begin(), g_started.end(), pid), g_started.end());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits until the file holds the text, up to half a minute by default: a loaded
// machine or the sanitizer build can take seconds to start the game.
inline bool WaitFor(const fs::path& p, const std::string& text, int tries = 600) {
  for (int i = 0; i < tries; ++i) {
    if (Read(p).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The pixels of a 24- or 32-bit BMP, as the game's screenshots are written; empty when it does not read.
struct Bitmap {
  int width = 0, height = 0, bytesPerPixel = 0;
  std::string bytes;
  size_t offset = 0, stride = 0;
  // The colour of (x, y) counted from the top, as 0xRRGGBB.
  uint32_t At(int x, int y) const {
    const size_t row = static_cast<size_t>(height - 1 - y);
    const size_t i = offset + row * stride + static_cast<size_t>(x * bytesPerPixel);
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + k])); };
    return (byte(2) << 16) | (byte(1) << 8) | byte(0);
  }
};

inline Bitmap ReadBitmap(const fs::path& path) {
  Bitmap b;
  const std::string bytes = Read(path);
  if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return b;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
    return v;
  };
  b.offset = u32(10);
  b.width = static_cast<int>(u32(18));
  b.height = static_cast<int>(u32(22));
  b.bytesPerPixel = (static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8) / 8;
  if (b.width <= 0 || b.height <= 0 || (b.bytesPerPixel != 3 && b.bytesPerPixel != 4)) return Bitmap();
  b.stride = (static_cast<size_t>(b.width * b.bytesPerPixel) + 3) & ~static_cast<size_t>(3);
  if (bytes.size() < b.offset + b.stride * static_cast<size_t>(b.height)) return Bitmap();
  b.bytes = bytes;
  return b;
}

// Pixels of the rectangle that differ between two pictures.
inline int ChangedPixels(const Bitmap& a, const Bitmap& b, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = a.At(x, y), q = b.At(x, y);
      count += std::abs(static_cast<int>(p >> 16 & 0xFF) - static_cast<int>(q >> 16 & 0xFF)) +
                   std::abs(static_cast<int>(p >> 8 & 0xFF) - static_cast<int>(q >> 8 & 0xFF)) +
                   std::abs(static_cast<int>(p & 0xFF) - static_cast<int>(q & 0xFF)) >
               60;
    }
  return count;
}

// Pixels of the rectangle (right and bottom edges excluded) darker than a third of the scale: the
// rims of panels, boxes and buttons.
inline int DarkPixels(const Bitmap& shot, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = shot.At(x, y);
      count += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 255;
    }
  return count;
}

// Pixels of the rectangle (x0, y0 to x1, y1, the ends left out) whose brightness lies at least a
// quarter of the scale (or `distance` steps) from the rectangle's commonest brightness, its
// background: the ink of a readable text. White letters on cream stay below that.
inline int InkPixels(const Bitmap& shot, int x0, int y0, int x1, int y1, int distance = 64) {
  std::map<int, int> histogram;
  std::vector<int> levels;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = shot.At(x, y);
      const int level = static_cast<int>(0.299 * (p >> 16 & 0xFF) + 0.587 * (p >> 8 & 0xFF) + 0.114 * (p & 0xFF));
      levels.push_back(level);
      ++histogram[level / 8];
    }
  int background = 0, most = 0;
  for (const auto& [bucket, count] : histogram)
    if (count > most) most = count, background = bucket * 8 + 4;
  return static_cast<int>(
      std::count_if(levels.begin(), levels.end(), [&](int v) { return std::abs(v - background) >= distance; }));
}

// Pixels of the rectangle (right and bottom edges excluded) whose green stands well above their
// red and blue: the sample's buttons and filled bars, on the cream of the panels.
inline int GreenPixels(const Bitmap& shot, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = shot.At(x, y);
      const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                b = static_cast<int>(p & 0xFF);
      count += g > r + 40 && g > b + 40;
    }
  return count;
}

// The median brightness (red + green + blue) of the rectangle: a button's face, whatever text
// stands on it. A pressed button is darker than one at rest, a lit one brighter.
inline int FaceLevel(const Bitmap& shot, int x0, int y0, int x1, int y1) {
  std::vector<int> levels;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = shot.At(x, y);
      levels.push_back(static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)));
    }
  std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
  return levels[levels.size() / 2];
}

// The whole game folder as the build makes it (archive, clip, movies, faces, string tables, cursors),
// copied so that a test may take away its write permission.
inline void CopyGameFolder(const fs::path& to) {
  const fs::path game = VELANDRA_BINARY_DIR "/game";
  for (const char* item : {"velandra.arc", "config.ini", "videos", "swf", "fonts", "localization", "cursors"})
    fs::copy(game / item, to / item, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// A run folder under root: base/ holds the packed content, the string tables, a configuration
// naming the save file and the input script; data/Tamblex/ is the app-data folder the game writes.
inline fs::path PrepareRunFolder(const fs::path& root, const std::string& run, const std::string& saveFile,
                                 const std::string& input) {
  const fs::path folder = root / run;
  fs::create_directories(folder / "base");
  fs::create_directories(folder / "data/Tamblex");
  fs::copy_file(VELANDRA_BINARY_DIR "/game/velandra.arc", folder / "base/velandra.arc");
  fs::copy(VELANDRA_BINARY_DIR "/game/localization", folder / "base/localization", fs::copy_options::recursive);
  std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = '" << saveFile << "' }\n";
  std::ofstream(folder / "base/clicks.txt") << input;
  return folder;
}

}  // namespace shell_test
