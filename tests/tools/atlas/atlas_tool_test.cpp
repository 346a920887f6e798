// Runs the built velandra-atlas on a temporary content folder: which images get places.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/image_atlas.h"
#include "tests/support/png_bytes.h"

namespace {

namespace fs = std::filesystem;

// Runs the tool with arguments (no shell); its exit code.
int RunTool(const std::vector<std::string>& args) {
  // The child half of the fork turns into the tool, while the parent half waits below for its
  // status.
  const pid_t pid = fork();
  if (pid == 0) {
    // The first argument is the program's own path, by convention. The casts only satisfy execv's
    // signature, and the strings in args outlive the call.
    std::vector<char*> argv{const_cast<char*>(VELANDRA_ATLAS_TOOL)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv is given no count, so a null pointer has to end the list.
    argv.push_back(nullptr);
    execv(VELANDRA_ATLAS_TOOL, argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process, and 127 matches neither 0 nor 2, the codes the test expects.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A tool ended by a signal has no exit code and gives -1, so a crash fails the comparison too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Png(uint32_t w, uint32_t h) {
  return testing_support::EncodePng(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0xFF336699u));
}

TEST(AtlasTool, PlacesTheSmallImagesOfTheNamedFoldersOnly) {
  // The process id keeps runs going on at the same time apart, and remove_all clears what an
  // earlier run with the same id left.
  const fs::path dir = fs::temp_directory_path() / ("velandra_atlas_tool_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  WriteFile(dir / "img/a.png", Png(8, 6));
  WriteFile(dir / "img/Island/B.PNG", Png(16, 16));
  WriteFile(dir / "img/broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});  // logged and left out
  WriteFile(dir / "img/backdrop.png", Png(300, 10));                  // too large: its own texture
  WriteFile(dir / "img/notes.txt", {'h', 'i'});
  WriteFile(dir / "ui_img/button.png", Png(8, 8));  // not a named folder
  WriteFile(dir / "sprites/c.png", Png(4, 4));
  // A sprite clear but for its texel (5, 2): the atlas holds that texel and a clear one around it.
  std::vector<uint32_t> dPixels(10 * 8, 0x00FFFFFFu);
  // Row 2 of a 10-wide image, column 5: index 2 * 10 + 5 = 25.
  dPixels[2 * 10 + 5] = 0xFF102030u;
  WriteFile(dir / "sprites/d.png", testing_support::EncodePng(10, 8, dPixels));
  const fs::path out = dir / "stage/atlas/images.atlas";
  // The folder "missing" is never made, and the tool must still succeed.
  ASSERT_EQ(RunTool({dir.string(), out.string(), "img", "sprites", "missing"}), 0);
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int32_t rejected = -1;
  const atlas::Layout layout = atlas::Read(text, rejected);
  EXPECT_EQ(rejected, 0);
  EXPECT_EQ(layout.atlasCount, 1);
  std::vector<std::string> names;
  for (const atlas::Place& p : layout.places) names.push_back(p.name);
  // Names come out in lower case. An image directly in a named folder keeps that folder's name,
  // while one deeper is named from its subfolder: img/Island/B.PNG becomes island/b.png.
  EXPECT_EQ(names, (std::vector<std::string>{"img/a.png", "island/b.png", "sprites/c.png", "sprites/d.png"}));
  const atlas::Place* b = atlas::Find(layout, "island/b.png");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 16);
  EXPECT_EQ(b->height, 16);
  EXPECT_EQ(b->SeenOrWhole(), (atlas::Seen{0, 0, 16, 16}));
  const atlas::Place* d = atlas::Find(layout, "sprites/d.png");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->width, 10);
  EXPECT_EQ(d->height, 8);
  // Texel (5, 2) with one clear texel on every side: columns 4 to 6 and rows 1 to 3, so 3 by 3
  // from (4, 1).
  EXPECT_EQ(d->seen, (atlas::Seen{4, 1, 3, 3}));

  EXPECT_EQ(RunTool({dir.string(), out.string()}), 2) << "no folder named";
  fs::remove_all(dir);
}

}  // namespace
