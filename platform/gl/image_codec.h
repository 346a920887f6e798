// Decoding of image files (PNG, JPEG, BMP, TGA, DDS) into ARGB pixels, and the BMP writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::gl {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Direct3D format numbers: the format a file's pixels nominally have, which decides what
// pixel access, alpha maps and composing allow.
namespace format {
constexpr uint32_t Unknown = 0, R8G8B8 = 20, A8R8G8B8 = 21, X8R8G8B8 = 22, R5G6B5 = 23, X1R5G5B5 = 24, A1R5G5B5 = 25,
                   A4R4G4B4 = 26, A8 = 28, X4R4G4B4 = 30, L8 = 50, A8L8 = 51;
constexpr uint32_t DXT1 = FourCC('D', 'X', 'T', '1'), DXT2 = FourCC('D', 'X', 'T', '2'),
                   DXT3 = FourCC('D', 'X', 'T', '3'), DXT4 = FourCC('D', 'X', 'T', '4'),
                   DXT5 = FourCC('D', 'X', 'T', '5');
}  // namespace format

// Largest side and pixel count a decoder accepts; larger files are rejected as bad input.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 26;

struct DecodedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = format::Unknown;
  bool cube = false;             // six faces follow one another in pixels, +X first
  std::vector<uint32_t> pixels;  // ARGB, rows from the top
};

// Each returns false with a reason and leaves out empty on bad data; never reads past size.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
bool DecodeDds(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);

// The size a PNG file's header states, read from its signature and first chunk alone (nothing is
// decoded); false when the bytes do not start as a PNG with a plausible size.
bool ReadPngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);

// True when the bytes start like a DDS cube map (bit 0x200 of the second caps word).
bool IsDdsCubeMap(const uint8_t* data, size_t size);

// A 24-bit uncompressed bottom-up BMP file of ARGB pixels (rows from the top).
std::vector<uint8_t> EncodeBmp(uint32_t width, uint32_t height, const uint32_t* pixels);
// The same file handed to `write` piece by piece (the header, then one row at a time), so that a
// picture the size of the screen is not held twice; false as soon as a write fails.
bool WriteBmp(uint32_t width, uint32_t height, const uint32_t* pixels,
              const std::function<bool(const uint8_t*, size_t)>& write);

// Halves an image with a 2x2 box filter; odd last rows and columns are dropped.
std::vector<uint32_t> HalveImage(uint32_t width, uint32_t height, const uint32_t* pixels);

// Shared by the decoders: checks dimensions against the limits above.
bool CheckDimensions(uint64_t width, uint64_t height, std::string& error);

}  // namespace platform::gl
