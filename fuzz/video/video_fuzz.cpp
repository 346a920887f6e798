// Fuzz target for the AVI demux and decode path: any bytes, no crash, no hang, no over-read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/video_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::video::VideoStream stream;
  std::string error;
  if (!stream.OpenMemory(data, size, error) || !stream.OpenDecoder(error)) return 0;
  const platform::video::StreamInfo& info = stream.Info();
  // Conversion is exercised on frames small enough to keep runs quick.
  std::vector<uint8_t> bgra;
  if (static_cast<int64_t>(info.width) * info.height <= 512 * 512)
    bgra.resize(static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * 4);
  for (int i = 0; i < 16 && stream.DecodeNext(error); ++i)
    if (!bgra.empty()) stream.ConvertFrame(bgra.data(), info.width * 4, (i & 1) != 0, error);
  // Random access backwards and forwards, through the rewind path.
  if (info.frameCount > 0) {
    stream.DecodeFrame(info.frameCount > 2 ? 2 : 0, error);
    stream.DecodeFrame(0, error);
    if (!bgra.empty()) stream.ConvertFrame(bgra.data(), info.width * 4, false, error);
  }
  return 0;
}
