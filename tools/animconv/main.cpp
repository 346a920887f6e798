// velandra-animconv: writes the binary form (".bpp") of text bone animations (".sbp").
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/anim/bones/biped_animation.h"
#include "engine/core/base/vfs/atomic_file.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: velandra-animconv <content folder> <output folder> <folder/file.sbp>...\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path output = fs::absolute(argv[2]);
  // Animation files are read through the file system, which looks in the working folder; the
  // file names inside the binary form keep the "anim/…" spelling the game looks up.
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "velandra-animconv: cannot enter %s\n", argv[1]);
    return 1;
  }
  bones::BipedAnimationSet set;
  int failed = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string source = argv[i];
    const size_t before = set.Count();
    set.LoadScript(source);
    if (set.Count() == before) {
      std::fprintf(stderr, "velandra-animconv: %s holds no animation\n", source.c_str());
      ++failed;
    }
  }
  for (const auto& [name, animation] : set) {
    if (!animation) continue;
    const fs::path target = output / bones::BipedAnimationSet::BinaryPath(*animation);
    std::error_code ignored;
    fs::create_directories(target.parent_path(), ignored);
    std::string why;
    if (!vfs::WriteFileAtomically(target.string(), bones::binary::Write(*animation), &why)) {
      std::fprintf(stderr, "velandra-animconv: cannot write %s: %s\n", target.c_str(), why.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
