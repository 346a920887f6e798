// velandra-atlas: writes the atlas layout of a content folder's small images.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/base/text/text_util.h"
#include "engine/render/image_atlas.h"
#include "platform/gl/image_codec.h"

namespace {

namespace fs = std::filesystem;

// The image files whose pixels the renderer decodes itself (DDS files keep their own textures).
bool IsAtlasImage(const fs::path& path) {
  const std::string ext = ToLowerAscii(path.extension().string());
  return ext == ".png" || ext == ".tga" || ext == ".bmp" || ext == ".jpg";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: velandra-atlas CONTENT_DIR OUT_LAYOUT FOLDER...\n");
    return 2;
  }
  const fs::path dir = argv[1];
  std::error_code ec;
  std::vector<atlas::Candidate> candidates;
  // Only the named folders' images: those drawn many to a frame, where runs of draws matter.
  for (int f = 3; f < argc; ++f) {
    const fs::path folder = dir / argv[f];
    std::error_code missing;
    if (!fs::is_directory(folder, missing)) continue;  // a content set without that folder
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec) || !IsAtlasImage(it->path())) continue;
      std::ifstream in(it->path(), std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      platform::gl::DecodedImage image;
      std::string error;
      const std::string name = it->path().lexically_relative(dir).generic_string();
      if (!platform::gl::DecodeImage(bytes.data(), bytes.size(), image, error)) {
        // The game logs such a file when it loads it; here it only stays out of the atlases.
        std::fprintf(stderr, "velandra-atlas: %s left out: %s\n", name.c_str(), error.c_str());
        continue;
      }
      const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
      candidates.push_back({name, w, h, atlas::SeenPart(image.pixels.data(), w, h)});
    }
  }
  if (ec) {
    std::fprintf(stderr, "velandra-atlas: cannot read %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  const atlas::Layout layout = atlas::Pack(std::move(candidates));
  const fs::path out = argv[2];
  fs::create_directories(out.parent_path(), ec);
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << atlas::Write(layout);
  if (!file.flush()) {
    std::fprintf(stderr, "velandra-atlas: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("velandra-atlas: %zu images in %d atlases\n", layout.places.size(), layout.atlasCount);
  return 0;
}
