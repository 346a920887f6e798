// velandra-cursorgen: writes the sample game's five animated cursors ("cursor_<Kind>.ani").
//
// Usage: velandra-cursorgen <output folder>
// Build is animated (two frames); the others hold one frame. The layout is the
// one the cursor reader's tests build.
#include <cstdio>
#include <string>

#include "tools/cursorgen/cursor_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velandra-cursorgen <output folder>\n");
    return 2;
  }
  struct Kind {
    const char* name;
    int frames;
  };
  const Kind kinds[] = {{"Default", 1}, {"Pan", 1}, {"Build", 2}, {"Destroy", 1}, {"Invalid", 1}};
  for (const Kind& kind : kinds) {
    cursor_test::AniLayout layout;
    layout.frames = kind.frames;
    layout.steps = kind.frames;
    layout.displayRate = 20;
    const cursor_test::Bytes bytes = cursor_test::Ani(layout);
    const std::string path = std::string(argv[1]) + "/cursor_" + kind.name + ".ani";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) return 1;
  }
  return 0;
}
