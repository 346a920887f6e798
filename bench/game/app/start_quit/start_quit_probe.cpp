// Start-up and quit of the whole game process against a bare SDL2 + OpenGL window on the same
// machine, and against the figures recorded for a comparable engine's empty game. Each program
// runs headless in turn (alternating, after one unmeasured warm-up run each); the probe reads
// its error output and takes:
//   first frame: from the fork to the line "Trace: first frame" (the game writes it once its
//     first frame is presented; with a quit asked for after one frame, it then quits at once),
//   quit: from that line to the exit as waitpid sees it (the profile store saved, everything
//     closed, the process gone),
//   CPU: user + system time of the whole process, all its threads.
// Medians over the runs are printed beside the anchors, each ratio beside its goal.
//
// The recorded figures come from another machine, where the game of that time took 2.07 s to its
// first frame and 250 ms to quit. Given that game's executable as a second argument (a copy of an
// earlier build, run in the same game folder), the probe runs it in turn as well and carries the
// recorded ratios over: ratio now = recorded ratio x (this build / that build), pair by pair.
// Without it, the bare window is the only live anchor (a far smaller program than any engine's
// empty game, so its ratio is only a bound).
// Usage: bench_start_quit [runs] [earlier-velandra] [--x11]   (runs default 9; wall times on a
// shared machine are noisy, so the CPU row and the pairwise ratios are the figures to trust).
// With --x11 every program runs on the X server that DISPLAY names instead of headless: run it
// through x11_quit.sh beside this file, which starts a virtual X server (Xvfb) for it. There the
// recorded figures are the comparable engine's empty game quitting in 52 ms, and the game of that
// time in 191 ms, on the same virtual server; the goal is at most twice the engine's (three times
// at the very most).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The figures recorded for the comparable engine's empty game, and the goals set against them.
constexpr double kRecordedFirstFrameS = 0.78;
constexpr double kRecordedQuitS = 0.030;
// The game's own figures in the same measurement.
constexpr double kRecordedGameFirstFrameS = 2.07;
constexpr double kRecordedGameQuitS = 0.250;
constexpr double kFirstFrameGoal = 1.5;  // at most this many times the recorded engine's
constexpr double kQuitGoal = 3.0;
// On a virtual X server.
constexpr double kRecordedX11QuitS = 0.052;
constexpr double kRecordedGameX11QuitS = 0.191;
constexpr double kX11QuitGoal = 2.0, kX11QuitBound = 3.0;

const char kMarker[] = "Trace: first frame";

struct Run {
  bool ok = false;
  double firstFrame = 0.0;  // seconds
  double quit = 0.0;
  double cpu = 0.0;
};

struct Program {
  std::string name;
  std::string path;
  std::string folder;  // working folder
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<Run> runs;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

Run RunOnce(const Program& p) {
  Run run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    dup2(fds[1], 2);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    close(fds[0]);
    close(fds[1]);
    if (chdir(p.folder.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : p.env) setenv(name.c_str(), value.c_str(), 1);
    execl(p.path.c_str(), p.path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string pending;
  bool seen = false;
  Clock::time_point marked{};
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (seen) continue;
    pending.append(buffer, static_cast<size_t>(n));
    if (pending.find(kMarker) != std::string::npos) {
      seen = true;
      marked = Clock::now();
      pending.clear();
    } else if (pending.size() > sizeof(kMarker)) {
      pending.erase(0, pending.size() - sizeof(kMarker));
    }
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = Clock::now();
  run.ok = seen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.firstFrame = Seconds(marked - start);
  run.quit = Seconds(end - marked);
  run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

template <typename F>
double MedianOf(const Program& p, F field) {
  std::vector<double> v;
  for (const Run& r : p.runs)
    if (r.ok) v.push_back(field(r));
  return Median(v);
}

// The median of the runs' pairwise ratios: each game run against the anchor run beside it.
template <typename F>
double PairRatio(const Program& game, const Program& anchor, F field) {
  std::vector<double> v;
  for (size_t i = 0; i < game.runs.size() && i < anchor.runs.size(); ++i)
    if (game.runs[i].ok && anchor.runs[i].ok && field(anchor.runs[i]) > 0.0)
      v.push_back(field(game.runs[i]) / field(anchor.runs[i]));
  return Median(v);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool x11 = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--x11") == 0)
      x11 = true;
    else
      args.push_back(argv[i]);
  }
  const int runs = !args.empty() ? std::max(1, std::atoi(args[0].c_str())) : 9;
  const std::string earlierPath = args.size() > 1 ? args[1] : "";
  if (x11 && !std::getenv("DISPLAY")) {
    std::fprintf(stderr, "--x11 needs an X server in DISPLAY (see x11_quit.sh)\n");
    return 1;
  }
  const fs::path gameFolder = VELANDRA_BINARY_DIR "/game";
  const fs::path data = fs::temp_directory_path() / ("velandra_start_quit_" + std::to_string(getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  std::vector<std::pair<std::string, std::string>> headless = {{"SDL_VIDEODRIVER", "offscreen"},
                                                               {"SDL_AUDIODRIVER", "dummy"}};
  // On X the video driver is SDL's own choice, as on a player's desktop.
  if (x11) headless.erase(headless.begin());
  Program anchor{"bare SDL2+GL window", BENCH_WINDOW_ANCHOR, data.string(), headless, {}};
  Program game{"velandra", VELANDRA_BINARY_DIR "/game/velandra", gameFolder.string(), headless, {}};
  game.env.push_back({"XDG_DATA_HOME", data.string()});
  game.env.push_back({"VELANDRA_SKIP_BOOT_PAGES", "1"});
  game.env.push_back({"VELANDRA_QUIT_AFTER_FRAMES", "1"});
  Program earlier = game;
  earlier.name = "earlier velandra";
  earlier.path = earlierPath;
  std::vector<Program*> programs = {&anchor, &game};
  if (!earlierPath.empty()) programs.push_back(&earlier);
  for (const Program* p : programs) {
    if (!fs::exists(p->path)) {
      std::fprintf(stderr, "%s is not built (%s)\n", p->name.c_str(), p->path.c_str());
      return 1;
    }
  }
  // The warm-up runs fill the disk cache and make the player's profile store, as a second start has.
  for (Program* p : programs)
    if (!RunOnce(*p).ok) {
      std::fprintf(stderr, "%s did not reach its first frame and exit cleanly\n", p->name.c_str());
      return 1;
    }
  for (int i = 0; i < runs; ++i)
    for (Program* p : programs) p->runs.push_back(RunOnce(*p));
  fs::remove_all(data);

  auto first = [](const Run& r) { return r.firstFrame; };
  auto quit = [](const Run& r) { return r.quit; };
  auto cpu = [](const Run& r) { return r.cpu; };
  int failed = 0;
  for (const Program* p : programs)
    for (const Run& r : p->runs) failed += !r.ok;
  std::printf("start-up and quit%s, medians of %d alternating runs%s\n", x11 ? " on X" : "", runs,
              failed ? " (some runs failed and are left out)" : "");
  const bool withEarlier = !earlierPath.empty();
  std::printf("%-32s %10s %10s %10s %10s\n", "", "velandra", withEarlier ? "earlier" : "", "bare win.", "recorded");
  auto row = [&](const char* label, auto field, double recorded, const char* unit) {
    std::printf("%-32s %8.1f%s ", label, 1e3 * MedianOf(game, field), unit);
    if (withEarlier)
      std::printf("%8.1f%s ", 1e3 * MedianOf(earlier, field), unit);
    else
      std::printf("%10s ", "");
    std::printf("%8.1f%s ", 1e3 * MedianOf(anchor, field), unit);
    if (recorded > 0.0)
      std::printf("%8.1f%s\n", 1e3 * recorded, unit);
    else
      std::printf("%10s\n", "-");
  };
  row("exec to first menu frame (wall)", first, kRecordedFirstFrameS, "ms");
  row("quit to exit (wall)", quit, x11 ? kRecordedX11QuitS : kRecordedQuitS, "ms");
  row("whole process CPU (user+sys)", cpu, 0.0, "ms");
  std::printf("against the bare window (pairwise medians): first frame %.2fx, quit %.2fx, CPU %.2fx\n",
              PairRatio(game, anchor, first), PairRatio(game, anchor, quit), PairRatio(game, anchor, cpu));
  if (x11) {
    // The recorded engine's quit beside ours here, and carried over from the earlier build's.
    const double quitNow = MedianOf(game, quit) / kRecordedX11QuitS;
    std::printf("quit on X: %.2fx the recorded engine's %.0f ms (the game then: %.2fx); goal <= %.1fx (at most %.1fx): %s\n",
                quitNow, 1e3 * kRecordedX11QuitS, kRecordedGameX11QuitS / kRecordedX11QuitS, kX11QuitGoal,
                kX11QuitBound, quitNow <= kX11QuitGoal ? "met" : quitNow <= kX11QuitBound ? "within the bound" : "NOT met");
    if (withEarlier)
      std::printf("carried over from the earlier build (pairwise medians, %.2fx of it): %.2fx the recorded engine's\n",
                  PairRatio(game, earlier, quit),
                  kRecordedGameX11QuitS / kRecordedX11QuitS * PairRatio(game, earlier, quit));
    return 0;
  }
  if (!withEarlier) {
    std::printf("(give an earlier build's velandra as the second argument to carry the recorded ratios over)\n");
    return 0;
  }
  const double firstNow = PairRatio(game, earlier, first), quitNow = PairRatio(game, earlier, quit);
  std::printf("against the earlier build (pairwise medians): first frame %.2fx, quit %.2fx, CPU %.2fx\n", firstNow,
              quitNow, PairRatio(game, earlier, cpu));
  const double firstRatio = kRecordedGameFirstFrameS / kRecordedFirstFrameS * firstNow;
  const double quitRatio = kRecordedGameQuitS / kRecordedQuitS * quitNow;
  std::printf("first frame: %.2fx the recorded engine's (was %.2fx); goal <= %.1fx: %s\n", firstRatio,
              kRecordedGameFirstFrameS / kRecordedFirstFrameS, kFirstFrameGoal,
              firstRatio <= kFirstFrameGoal ? "met" : "NOT met");
  std::printf("quit:        %.2fx the recorded engine's (was %.2fx); goal <= %.1fx: %s\n", quitRatio,
              kRecordedGameQuitS / kRecordedQuitS, kQuitGoal, quitRatio <= kQuitGoal ? "met" : "NOT met");
  return 0;
}
