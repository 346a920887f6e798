// Writes Motion-JPEG video in an AVI file through libavcodec/libavformat (our content tools and
// tests make their clips with it); no engine types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::video {

struct AviWriterSettings {
  int width = 160;
  int height = 120;
  int framesPerSecond = 25;
  int quality = 3;  // JPEG quantiser scale, 2 (best) .. 31
};

class AviWriter {
 public:
  AviWriter();
  ~AviWriter();  // an unfinished file is closed as it stands
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  bool Open(const std::string& path, const AviWriterSettings& settings, std::string& error);
  // One frame of BGRA bytes (alpha ignored), rows from the top, `pitch` bytes apart.
  bool WriteFrame(const uint8_t* bgra, ptrdiff_t pitch, std::string& error);
  // Writes the index and the header's final counts and closes the file.
  bool Finish(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace platform::video
