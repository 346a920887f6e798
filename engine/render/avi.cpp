// An image whose texture plays an AVI video: opening, frame timing, decoding into the bitmap.
#include "engine/render/avi.h"

#include <cmath>
#include <limits>

#include "engine/core/base/log/log.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/base/vfs/file_system.h"
#include "platform/video/video_stream.h"

namespace {
constexpr float kMaxStepSeconds = 3600.0f;
}

AVI::AVI() {
  width = 0;
  height = 0;
}

AVI::~AVI() = default;

void AVI::CloseVideo() {
  stream_.reset();
  bitmap_.clear();
  bitmap_.shrink_to_fit();
  bitmapFrame_ = -1;
  textureReady_ = false;
}

// A frame already in the bitmap (the held last frame of a finished video) is not converted again.
bool AVI::ConvertIntoBitmap(std::string& error) {
  const int64_t decoded = stream_->CurrentIndex();
  if (decoded == bitmapFrame_) return true;
  if (!stream_->ConvertFrame(reinterpret_cast<uint8_t*>(bitmap_.data()), static_cast<ptrdiff_t>(width) * 4, true,
                             error))
    return false;
  bitmapFrame_ = decoded;
  return true;
}

bool AVI::Load(const std::string& fileName) {
  CloseVideo();
  ReleaseTexture();
  frameIndex = 0;
  paused = false;
  // The steps of a load that goes well are load lines; only what fails is a warning or an error.
  LOG_LOAD("Loading AVI file " << fileName);
  vfs::FileSystem& files = vfs::FileSystem::Instance();
  if (vfs::FileSystem::NormalizeName(fileName).empty()) {
    LOG_WARNING("Unable to find AVI " << fileName);
    return false;
  }
  LOG_LOAD("\tFile Loaded into memory");
  LOG_LOAD("\tDevice Independent Bitmap open");
  LOG_LOAD("\tAVI files initialized");

  // Videos are read from disk only: the archive is not consulted.
  const std::string path = files.ResolveDiskPath(fileName);
  auto stream = std::make_unique<platform::video::VideoStream>();
  std::string error = "no such file on disk";
  if (path.empty() || !stream->OpenFile(path, error)) {
    LOG_ERROR("Unable to load Video " << fileName << " : " << error);
    return false;
  }
  LOG_LOAD("\tAVI stream open from " << path);
  const platform::video::StreamInfo& info = stream->Info();
  LOG_LOAD("\tAVI : [" << info.width << " x " << info.height << "] Frames : " << info.frameCount);
  // A count of 0 would divide by zero, and frames shorter than a millisecond would make the
  // frame step below add nothing: neither plays.
  if (info.frameCount <= 0 || info.frameCount > std::numeric_limits<int32_t>::max()) {
    LOG_ERROR("Unable to load Video " << fileName << " : bad frame count " << info.frameCount);
    return false;
  }
  const int64_t duration = info.durationMs / info.frameCount;
  if (duration <= 0 || duration > std::numeric_limits<int32_t>::max()) {
    LOG_ERROR("Unable to load Video " << fileName << " : bad frame duration " << duration << " ms");
    return false;
  }
  frameCount_ = static_cast<int32_t>(info.frameCount);
  frameDuration_ = static_cast<int32_t>(duration);
  width = info.width;
  height = info.height;
  bitmap_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  LOG_LOAD("\tBitmap created");
  LOG_LOAD("\tBitmap selected as drawing context");

  // The first frame goes into the bitmap now, so that it is what the first blit shows.
  stream_ = std::move(stream);
  if (!stream_->OpenDecoder(error) || !stream_->DecodeFrame(0, error) || !ConvertIntoBitmap(error)) {
    LOG_ERROR("Unable to open frame from " << fileName << " : " << error);
    CloseVideo();
    return false;
  }
  LOG_LOAD("\tFile stream open. Frame acquired");
  timeToNextFrame_ = static_cast<float>(frameDuration_) * 0.001f;
  LOG_LOAD("\tAttempting to intialize texture");
  if (!CreateTexture()) return false;
  LOG_LOAD("\tTexture successfully initialized");
  textureReady_ = true;
  CopyFrame();
  LOG_LOAD("\tFinished initial blit to set up texture");
  name = fileName;
  return true;
}

bool AVI::Update() { return Update(util::FrameTimer::Instance().frameTime); }

bool AVI::Update(float frameTime) {
  if (paused || !textureReady_ || !stream_) return false;
  // NaN and negative times advance nothing; the frame timer never gives more than 0.1 s.
  if (!(frameTime > 0.0f)) frameTime = 0.0f;
  if (frameTime > kMaxStepSeconds) frameTime = kMaxStepSeconds;
  double t = static_cast<double>(timeToNextFrame_) - frameTime;
  if (t > 0.0) {
    timeToNextFrame_ = static_cast<float>(t);
    return false;
  }
  // The number of whole frame steps that brings the time back above 0, counted at once so that
  // a long pause costs no more than a short one.
  const double step = static_cast<double>(frameDuration_) * 0.001;
  int64_t steps = static_cast<int64_t>(std::floor(-t / step)) + 1;
  t += static_cast<double>(steps) * step;
  if (t <= 0.0) {
    t += step;
    ++steps;
  }
  timeToNextFrame_ = static_cast<float>(t);
  if (frameIndex < 0 || frameIndex >= frameCount_) frameIndex = 0;
  bool ended = false;
  const int64_t next = frameIndex + steps;
  if (next >= frameCount_) {
    ended = true;
    frameIndex = looping ? static_cast<int32_t>(next % frameCount_) : frameCount_ - 1;
  } else {
    frameIndex = static_cast<int32_t>(next);
  }

  std::string error;
  if (!stream_->DecodeFrame(frameIndex, error)) {
    LOG_WARNING("Illegal AVI frame found.. pausing movie");
    paused = true;
    return false;
  }
  if (!ConvertIntoBitmap(error)) {
    LOG_WARNING("AVI: Unable to draw frame to memory. Pausing movie");
    paused = true;
    return false;
  }
  CopyFrame();
  return ended;
}
