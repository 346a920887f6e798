// The video stream of an AVI file, decoded through libavformat/libavcodec and converted to
// 32-bit BGRA through libswscale; no engine types. Only plain files or memory are read: no
// protocol, URL or device is ever opened, and only the AVI demuxer is tried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::video {

// Limits that reject a stream before anything large is allocated.
constexpr int kMaxSide = 4096;

struct StreamInfo {
  int width = 0;
  int height = 0;
  int64_t frameCount = 0;  // the stream's length in frames, as its header gives it
  int64_t durationMs = 0;  // the stream time of that length, in milliseconds
  std::string codec;       // the decoder's short name
};

class VideoStream {
 public:
  VideoStream();
  ~VideoStream();
  VideoStream(const VideoStream&) = delete;
  VideoStream& operator=(const VideoStream&) = delete;

  // Opens the first video stream of an AVI file and reads its header. Anything but a regular
  // file (a FIFO, a device, a folder) is refused before it is read. False with a reason on
  // failure; the stream is then closed.
  bool OpenFile(const std::string& path, std::string& error);
  // The same over bytes in memory, which must outlive the stream.
  bool OpenMemory(const uint8_t* data, size_t size, std::string& error);
  // Opens the decoder of the stream's codec; needed before decoding. False with a reason (no
  // decoder for the codec, bad codec parameters); the stream stays open.
  bool OpenDecoder(std::string& error);
  void Close();
  bool IsOpen() const;
  const StreamInfo& Info() const;

  // Makes the frame at `index` (0-based, presentation order) the current frame. Frames before
  // it are decoded and dropped without conversion; an index behind the current one rewinds.
  // A frame missing from the file (an empty chunk) holds the picture before it. False when no
  // frame at or after the index decodes.
  bool DecodeFrame(int64_t index, std::string& error);
  // Decodes the frame after the current one (no conversion); false at the end or on error.
  bool DecodeNext(std::string& error);
  // Index of the current frame, -1 before the first decode.
  int64_t CurrentIndex() const;

  // Converts the current frame to BGRA (B, G, R, A bytes; alpha 255) of Info()'s size into
  // `out`, whose rows are `pitch` bytes apart. With bottomUp the frame's last row is written
  // first, as a device-independent bitmap stores it. False when there is no current frame.
  bool ConvertFrame(uint8_t* out, ptrdiff_t pitch, bool bottomUp, std::string& error);

 private:
  struct State;
  bool Open(std::unique_ptr<State> state, std::string& error);
  bool Rewind(int64_t target, std::string& error);
  std::unique_ptr<State> s_;
};

}  // namespace platform::video
