// velandra-imagegen: writes a PNG of one colour with a vertical alpha fade.
//
//   velandra-imagegen OUT.png WIDTH HEIGHT RRGGBB TOPALPHA BOTTOMALPHA
//
// The alphas are 0..255; rows between them are interpolated. Output is deterministic.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Fills one RGBA buffer in memory with a constant colour and an alpha worked out once per row,
// then has libpng write the whole buffer as a PNG. A wrong argument count or size exits with 2
// before anything is written, a failed write with 1.
int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s OUT.png WIDTH HEIGHT RRGGBB TOPALPHA BOTTOMALPHA\n", argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  const unsigned long rgb = std::strtoul(argv[4], nullptr, 16);
  const int top = std::atoi(argv[5]), bottom = std::atoi(argv[6]);
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    std::fprintf(stderr, "bad size\n");
    return 2;
  }
  std::vector<png_byte> pixels(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // Dividing by height - 1 makes the last row exactly bottom: 5 rows from 0 to 255 get 0, 63,
    // 127, 191, 255. A single row takes top, as the division would be by zero.
    const int alpha = height > 1 ? top + (bottom - top) * y / (height - 1) : top;
    for (int x = 0; x < width; ++x) {
      png_byte* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<png_byte>(rgb >> 16);
      p[1] = static_cast<png_byte>(rgb >> 8);
      p[2] = static_cast<png_byte>(rgb);
      p[3] = static_cast<png_byte>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows, as the buffer is laid out.
  if (!png_image_write_to_file(&image, argv[1], 0, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], image.message);
    return 1;
  }
  return 0;
}
