// An image whose texture plays an AVI video frame by frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace platform::video {
class VideoStream;
}

// Kind tag of videos (the characters "avi").
constexpr uint32_t kImageKindAvi = 0x00617669;

class AVI : public Image {
 public:
  AVI();
  ~AVI() override;

  // Opens the video from the disk file the name stands for (never from an archive), decodes
  // its first frame and makes the texture. False, with a log line, for anything unplayable.
  bool Load(const std::string& fileName) override;
  // Advances by the smoothed frame time of the frame timer.
  bool Update();
  // Advances by `frameTime` seconds; the frame due by then is decoded and copied into the
  // texture. True when the end of the video was passed.
  bool Update(float frameTime) override;
  Surface* GetSurface() override { return nullptr; }
  bool Bind(int32_t stage) override = 0;
  uint32_t Kind() const { return kImageKindAvi; }
  void OnDeviceLost() { ReleaseTexture(); }
  void OnDeviceReset() { CreateTexture(); }

  // Copies the bitmap (the last decoded frame) into the texture, making it when needed.
  virtual void CopyFrame() = 0;
  virtual bool CreateTexture() = 0;
  virtual bool ReleaseTexture() = 0;

  int32_t FrameCount() const { return frameCount_; }
  int32_t FrameDuration() const { return frameDuration_; }  // milliseconds
  float TimeToNextFrame() const { return timeToNextFrame_; }
  bool TextureReady() const { return textureReady_; }
  // The last decoded frame: width x height BGRA pixels, the frame's bottom row first.
  const std::vector<uint32_t>& Bitmap() const { return bitmap_; }

  // The owner (the movie widget) pauses and resumes, chooses looping and rewinds.
  int32_t frameIndex = 0;
  bool paused = false;
  bool looping = true;

 protected:
  // Ends playback for good: the stream and the bitmap are let go.
  void CloseVideo();

  std::unique_ptr<platform::video::VideoStream> stream_;
  std::vector<uint32_t> bitmap_;
  int32_t frameCount_ = 0;
  int32_t frameDuration_ = 0;
  float timeToNextFrame_ = 0.0f;
  bool textureReady_ = false;

 private:
  // Converts the stream's current frame into the bitmap; false (and a reason) when it cannot.
  bool ConvertIntoBitmap(std::string& error);

  int64_t bitmapFrame_ = -1;  // the stream frame the bitmap holds
};
