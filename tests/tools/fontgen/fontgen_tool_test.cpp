// Runs the built velandra-fontgen: sheets that fit the TGA header, and sizes that cannot.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  int exitCode;
  std::string err;
};

// Runs the tool with arguments (no shell), capturing stderr.
Result RunTool(const std::vector<std::string>& args) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], 2);
    close(pipeFd[0]);
    close(pipeFd[1]);
    std::vector<char*> argv{const_cast<char*>(VELANDRA_FONTGEN_TOOL)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VELANDRA_FONTGEN_TOOL, argv.data());
    _exit(127);
  }
  close(pipeFd[1]);
  std::string err;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipeFd[0], buf, sizeof(buf))) > 0) err.append(buf, static_cast<size_t>(n));
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FontgenTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test and process: ctest runs the tests side by side, and other
    // checkouts may run the same tests at the same time.
    dir_ = fs::path(::testing::TempDir()) / ("fontgen_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  const std::string face_ = std::string(VELANDRA_DEJAVU_DIR) + "/DejaVuSans.ttf";
  fs::path dir_;
};

// The header's size is the sheet's: the file holds exactly its pixels, and every
// glyph box of the description lies inside it.
TEST_F(FontgenTool, SheetsThatFitDescribeThemselves) {
  for (const char* height : {"11", "32", "300"}) {
    SCOPED_TRACE(height);
    const Result r = RunTool({face_, height, dir_.string(), "f"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string tga = ReadFile(dir_ / "f.tga");
    ASSERT_GE(tga.size(), 18u);
    auto u16 = [&](size_t at) { return static_cast<uint8_t>(tga[at]) | (static_cast<uint8_t>(tga[at + 1]) << 8); };
    const int w = u16(12), h = u16(14);
    EXPECT_EQ(w, 512);
    ASSERT_GT(h, 0);
    EXPECT_EQ(tga.size(), 18u + static_cast<size_t>(w) * h * 4);
    const std::string lua = ReadFile(dir_ / "f.lua");
    const std::regex box(R"(x = (\d+), y = (\d+), w = (\d+), h = (\d+))");
    int boxes = 0;
    for (auto it = std::sregex_iterator(lua.begin(), lua.end(), box); it != std::sregex_iterator(); ++it, ++boxes) {
      const int bx = std::stoi((*it)[1]), by = std::stoi((*it)[2]), bw = std::stoi((*it)[3]), bh = std::stoi((*it)[4]);
      EXPECT_LE(bx + bw, w) << it->str();
      EXPECT_LE(by + bh, h) << it->str();
    }
    EXPECT_GT(boxes, 150);
  }
}

// Sizes whose sheet would need more rows than the header holds, glyphs wider than the
// sheet, and heights that are no size at all: refused with a message, nothing written.
TEST_F(FontgenTool, SizesTheSheetCannotHoldAreRefused) {
  const struct {
    const char* height;
    const char* message;
  } cases[] = {
      {"400", "pixel rows"},
      {"700", "pixels wide"},
      {"0", "is not a number of pixels"},
      {"-5", "is not a number of pixels"},
      {"12px", "is not a number of pixels"},
      {"99999999999", "is not a number of pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    fs::remove(dir_ / "big.tga");
    fs::remove(dir_ / "big.lua");
    const Result r = RunTool({face_, c.height, dir_.string(), "big"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "big.tga"));
    EXPECT_FALSE(fs::exists(dir_ / "big.lua"));
  }
}

}  // namespace
