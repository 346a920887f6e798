// Videos and dynamic images drawn by the GL renderer and read back: the sample clip's frames
// against the pictures it was encoded from, frame timing, looping and holding the last frame,
// bad files, the video list, device loss, and dynamic images' pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/base/vfs/archive.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/avi.h"
#include "engine/render/dynamic_image.h"
#include "engine/render/gl/gl_avi.h"
#include "engine/render/gl/gl_dynamic_image.h"
#include "engine/render/vertex_builders.h"
#include "platform/video/avi_writer.h"
#include "tests/engine/render/render_fixture.h"
#include "tools/videogen/sample_frames.h"

namespace render_test {
namespace {

constexpr int kClipWidth = 160;
constexpr int kClipHeight = 120;
constexpr int kClipFrames = 40;

std::string SampleClip() { return std::string(VELANDRA_VIDEO_DIR) + "/island_intro.avi"; }

std::string TempDir() {
  const std::string dir = ::testing::TempDir() + "/velandra_video_test";
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = TempDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A clip of `frames` flat grey frames, `fps` per second, from our own writer.
std::string WriteClip(const std::string& name, int frames, int fps, int w = 16, int h = 16) {
  const std::string path = TempDir() + "/" + name;
  platform::video::AviWriterSettings settings;
  settings.width = w;
  settings.height = h;
  settings.framesPerSecond = fps;
  platform::video::AviWriter writer;
  std::string error;
  EXPECT_TRUE(writer.Open(path, settings, error)) << error;
  for (int n = 0; n < frames; ++n) {
    std::vector<uint32_t> px(static_cast<size_t>(w * h), videogen::Argb(n % 256, 128, 64));
    EXPECT_TRUE(writer.WriteFrame(reinterpret_cast<const uint8_t*>(px.data()), w * 4, error));
  }
  EXPECT_TRUE(writer.Finish(error)) << error;
  return path;
}

size_t FindTag(const std::vector<uint8_t>& bytes, const char* tag) {
  for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, tag, 4) == 0) return i;
  return std::string::npos;
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Mean per-channel difference between two ARGB pictures of the same size, and the share of
// pixels off by more than the codec's loss away from sharp edges (4:2:0 chroma blurs those).
struct Difference {
  double mean = 0;
  double outliers = 0;
};
Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  Difference d;
  if (a.size() != b.size() || a.empty()) return {255, 1};
  double sum = 0;
  size_t off = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
      const int e = std::abs(Channel(a[i], shift) - Channel(b[i], shift));
      sum += e;
      worst = std::max(worst, e);
    }
    if (worst > 24) ++off;
  }
  d.mean = sum / (3.0 * static_cast<double>(a.size()));
  d.outliers = static_cast<double>(off) / static_cast<double>(a.size());
  return d;
}

size_t CountLines(const std::string& text) {
  return static_cast<size_t>(std::count_if(Captured().begin(), Captured().end(),
                                           [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

class VideoTest : public GlGraphicsFixture<kClipWidth, kClipHeight> {
 protected:
  // Draws an image over the whole area, v running from 1 at the top as videos need.
  std::vector<uint32_t> DrawFlipped(Image* image) {
    g->Clear(0xFF000000, 1.0f, 0, 1);
    ScreenVertex v[6];
    BuildQuad({0, 0}, {1, 1}, {0, 1}, {1, 0}, 0xFFFFFFFF, v);
    g->SetTexture(0, image);
    g->DrawArray(v, 6, kPrimTriangleList);
    return Read(0, 0, kWidth, kHeight);
  }
  std::vector<uint32_t> Expected(int frame) {
    return videogen::SampleFrame(frame, kClipFrames, kClipWidth, kClipHeight);
  }
};

TEST_F(VideoTest, SampleClipFramesDrawAsTheyWereEncoded) {
  AVI* video = g->CreateAVI(SampleClip());
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(video->TextureReady()) << Captured().back();
  EXPECT_EQ(video->width, kClipWidth);
  EXPECT_EQ(video->height, kClipHeight);
  EXPECT_EQ(video->FrameCount(), kClipFrames);
  EXPECT_EQ(video->FrameDuration(), 40);
  EXPECT_EQ(video->name, SampleClip());
  EXPECT_EQ(video->Kind(), 0x00617669u);
  EXPECT_EQ(video->GetSurface(), nullptr);
  EXPECT_TRUE(Logged("\tAVI : [160 x 120] Frames : 40"));
  EXPECT_TRUE(Logged("\tFinished initial blit to set up texture"));
  ASSERT_EQ(g->Videos().size(), 1u);

  // The first frame is on the texture as soon as the video is loaded.
  Difference d = Compare(DrawFlipped(video), Expected(0));
  EXPECT_LT(d.mean, 3.0);
  EXPECT_LT(d.outliers, 0.03);

  // 0.79 s later: 19 frame steps of 40 ms bring the time back above 0.
  EXPECT_FALSE(video->Update(0.79f));
  EXPECT_EQ(video->frameIndex, 19);
  const std::vector<uint32_t> shown = DrawFlipped(video);
  d = Compare(shown, Expected(19));
  EXPECT_LT(d.mean, 3.0);
  EXPECT_LT(d.outliers, 0.03);
  EXPECT_GT(Compare(shown, Expected(0)).mean, d.mean + 1.0) << "the sun has moved";

  // The texture holds the frame's bottom row first, as a device-independent bitmap does.
  const std::vector<uint32_t> expected = Expected(19);
  std::vector<uint32_t> flipped(expected.size());
  for (int y = 0; y < kClipHeight; ++y)
    std::copy_n(&expected[static_cast<size_t>(y * kClipWidth)], kClipWidth,
                &flipped[static_cast<size_t>((kClipHeight - 1 - y) * kClipWidth)]);
  EXPECT_LT(Compare(video->Bitmap(), flipped).mean, 3.0);
  std::vector<uint32_t> texture;
  ASSERT_TRUE(g->Device().ReadTexture(static_cast<GlAVI*>(video)->Texture(), texture));
  EXPECT_LT(Compare(texture, flipped).mean, 3.0);

  g->DestroyAVI(video);
  EXPECT_TRUE(g->Videos().empty());
}

TEST_F(VideoTest, FrameStepsLoopingAndHoldingTheLastFrame) {
  // 100 frames in 4000 ms: 40 ms each, and a 0.1 s frame time steps 2 or 3 frames.
  AVI* video = g->CreateAVI(WriteClip("hundred.avi", 100, 25));
  ASSERT_TRUE(video->TextureReady());
  EXPECT_EQ(video->FrameDuration(), 40);
  int index = 0;
  bool wrapped = false;
  for (int i = 0; i < 41; ++i) {
    const bool ended = video->Update(0.1f);
    const int step = (video->frameIndex - index + 100) % 100;
    EXPECT_TRUE(step == 2 || step == 3) << "update " << i << " stepped " << step;
    EXPECT_EQ(ended, video->frameIndex < index) << "update " << i;
    wrapped = wrapped || ended;
    index = video->frameIndex;
    EXPECT_GT(video->TimeToNextFrame(), 0.0f);
  }
  EXPECT_TRUE(wrapped);
  EXPECT_FALSE(video->paused);
  // A time that leaves the next frame not yet due changes nothing.
  const float left = video->TimeToNextFrame();
  EXPECT_FALSE(video->Update(left * 0.5f));
  EXPECT_EQ(video->frameIndex, index);

  // Not looping: ten frames hold at the last and report the end at every due frame.
  AVI* shortClip = g->CreateAVI(WriteClip("ten.avi", 10, 10));
  ASSERT_TRUE(shortClip->TextureReady());
  EXPECT_EQ(shortClip->FrameDuration(), 100);
  shortClip->looping = false;
  EXPECT_FALSE(shortClip->Update(0.85f));
  EXPECT_EQ(shortClip->frameIndex, 8);
  EXPECT_FALSE(shortClip->Update(0.1f));  // reaching the last frame is not yet its end
  EXPECT_EQ(shortClip->frameIndex, 9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(shortClip->Update(0.1f));
    EXPECT_EQ(shortClip->frameIndex, 9);
    EXPECT_FALSE(shortClip->Update(0.01f));  // not due yet
  }
  // The held frame is the last one the writer made (grey level 9).
  const uint32_t held = DrawFlipped(shortClip)[static_cast<size_t>(8 * kWidth + 8)];
  EXPECT_NEAR(Channel(held, 16), 9, 4);

  // Paused: nothing moves. Times the frame timer never gives advance sanely.
  shortClip->paused = true;
  EXPECT_FALSE(shortClip->Update(5.0f));
  video->frameIndex = 0;
  EXPECT_FALSE(video->Update(std::nanf("")));
  EXPECT_FALSE(video->Update(-3.0f));
  EXPECT_EQ(video->frameIndex, 0);
  EXPECT_TRUE(video->Update(1e9f));  // an hour at most: whole loops, no endless stepping
  EXPECT_GE(video->frameIndex, 0);
  EXPECT_LT(video->frameIndex, 100);
  g->DestroyAVI(shortClip);
  g->DestroyAVI(video);
}

TEST_F(VideoTest, UpdateReadsTheSmoothedFrameTime) {
  AVI* video = g->CreateAVI(WriteClip("timer.avi", 20, 10));
  ASSERT_TRUE(video->TextureReady());
  util::FrameTimer::Instance().frameTime = 0.1f;
  for (int i = 1; i <= 3; ++i) video->Update();
  EXPECT_EQ(video->frameIndex, 3);
  util::FrameTimer::Instance().frameTime = 0.0f;
}

TEST_F(VideoTest, BadFilesGiveOneErrorAndNoVideo) {
  const std::vector<uint8_t> clip = ReadAll(SampleClip());
  ASSERT_GT(clip.size(), 4096u);
  const size_t strh = FindTag(clip, "strh") + 8;
  const size_t strf = FindTag(clip, "strf") + 8;
  struct Case {
    const char* what;
    std::string path;
    const char* line;
  };
  std::vector<Case> cases;
  cases.push_back({"missing", TempDir() + "/no_such_clip.avi", "Unable to load Video "});
  cases.push_back({"not an AVI", WriteFile("text.avi", {'h', 'e', 'l', 'l', 'o', '\n'}), "Unable to load Video "});
  {
    std::vector<uint8_t> v(clip.begin(), clip.begin() + static_cast<long>(FindTag(clip, "movi") + 4));
    cases.push_back({"truncated before the frames", WriteFile("cut.avi", v), "Unable to open frame from "});
  }
  {
    std::vector<uint8_t> v = clip;
    Put32(v, strh + 32, 0);
    cases.push_back({"zero frames", WriteFile("zero.avi", v), "bad frame count 0"});
  }
  {
    std::vector<uint8_t> v = clip;
    Put32(v, strh + 20, 1);        // scale
    Put32(v, strh + 24, 5000000);  // rate: frames far shorter than a millisecond
    cases.push_back({"frame duration of 0 ms", WriteFile("fast.avi", v), "bad frame duration 0"});
  }
  {
    std::vector<uint8_t> v = clip;
    std::memcpy(&v[strf + 16], "XQZV", 4);
    std::memcpy(&v[FindTag(v, "vids") + 4], "XQZV", 4);
    cases.push_back({"codec without a decoder", WriteFile("codec.avi", v), "Unable to open frame from "});
  }
  {
    std::vector<uint8_t> v = clip;
    Put32(v, strf + 4, 70000);
    Put32(v, strf + 8, 70000);
    cases.push_back({"absurd size", WriteFile("huge.avi", v), "Unable to load Video "});
  }
  cases.push_back({"a folder", TempDir(), "Unable to load Video "});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Captured().clear();
    AVI* video = g->CreateAVI(c.path);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(CountLines("[MSG_ERROR]"), 1u);
    EXPECT_EQ(CountLines(c.line), 1u);
    EXPECT_FALSE(video->TextureReady());
    EXPECT_FALSE(video->Update(1.0f));
    EXPECT_EQ(static_cast<GlAVI*>(video)->Texture(), 0u);
    // Bound, it leaves the stage without a texture (it reads as white).
    EXPECT_EQ(DrawFlipped(video)[0], 0xFFFFFFFFu);
    g->DestroyAVI(video);
  }
  EXPECT_TRUE(g->Videos().empty());
  EXPECT_EQ(g->LoadImage(TempDir() + "/text.avi"), nullptr);
}

TEST_F(VideoTest, MissingFramesPauseOnceAndKeepTheLastGoodFrame) {
  // The header and index promise 40 frames; the file ends after about a quarter of them.
  const std::vector<uint8_t> clip = ReadAll(SampleClip());
  const std::vector<uint8_t> cut(clip.begin(), clip.begin() + static_cast<long>(clip.size() / 4));
  AVI* video = g->CreateAVI(WriteFile("quarter.avi", cut));
  ASSERT_TRUE(video->TextureReady());
  int updates = 0;
  while (!video->paused && updates < 100) {
    video->Update(0.04f);
    ++updates;
  }
  ASSERT_TRUE(video->paused);
  EXPECT_LT(video->frameIndex, 20);
  EXPECT_EQ(CountLines("Illegal AVI frame found.. pausing movie"), 1u);
  EXPECT_FALSE(video->Update(1.0f));
  EXPECT_EQ(CountLines("Illegal AVI frame found.. pausing movie"), 1u);
  // Still showing a frame of the clip, not a blank.
  EXPECT_LT(Compare(DrawFlipped(video), Expected(video->frameIndex - 1)).mean, 4.0);
  // Rewound by its owner, it plays again (one or two steps, by the time left over).
  video->frameIndex = 0;
  video->paused = false;
  video->Update(0.05f);
  EXPECT_TRUE(video->frameIndex == 1 || video->frameIndex == 2) << video->frameIndex;
  EXPECT_FALSE(video->paused);
  EXPECT_LT(Compare(DrawFlipped(video), Expected(video->frameIndex)).mean, 3.0);
  g->DestroyAVI(video);
}

TEST_F(VideoTest, VideosAreReadFromDiskOnly) {
  // A clip inside a mounted archive is not found, however the file system knows it.
  vfs::Archive archive;
  ASSERT_TRUE(archive.AddFile(SampleClip(), "movies/archived_only.avi"));
  const std::string arc = TempDir() + "/videos.arc";
  ASSERT_TRUE(archive.SaveArchive(arc));
  ASSERT_NE(vfs::FileSystem::Instance().MountArchive(arc), nullptr);
  ASSERT_TRUE(vfs::FileSystem::Instance().FileExists("movies/archived_only.avi"));
  AVI* video = g->CreateAVI("movies/archived_only.avi");
  EXPECT_FALSE(video->TextureReady());
  EXPECT_TRUE(Logged("Unable to load Video movies/archived_only.avi"));
  g->DestroyAVI(video);

  // Names on disk are matched ignoring letter case and with '\' as separator.
  const std::filesystem::path dir = std::filesystem::path(TempDir()) / "Movies";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(SampleClip(), dir / "Intro.AVI", std::filesystem::copy_options::overwrite_existing);
  std::string name = TempDir() + "\\movies\\intro.avi";
  video = g->CreateAVI(name);
  EXPECT_TRUE(video->TextureReady());
  EXPECT_EQ(video->name, name);
  g->DestroyAVI(video);
}

TEST_F(VideoTest, VideoListOwnershipAndDeviceLoss) {
  g->DestroyAVI(nullptr);
  AVI* listed = g->CreateAVI(SampleClip());
  std::unique_ptr<Image> loaded(g->LoadImage(SampleClip()));
  ASSERT_NE(loaded, nullptr);
  AVI* unlisted = dynamic_cast<AVI*>(loaded.get());
  ASSERT_NE(unlisted, nullptr);
  EXPECT_TRUE(unlisted->TextureReady());
  ASSERT_EQ(g->Videos().size(), 1u);
  g->DestroyAVI(unlisted);  // not in the list: neither removed nor deleted
  EXPECT_EQ(g->Videos().size(), 1u);
  EXPECT_TRUE(unlisted->TextureReady());
  EXPECT_FALSE(unlisted->Update(0.01f));

  // Device loss releases listed videos' textures; the next use makes them again.
  const std::vector<uint32_t> before = DrawFlipped(listed);
  g->OnDeviceLost();
  EXPECT_EQ(static_cast<GlAVI*>(listed)->Texture(), 0u);
  EXPECT_NE(static_cast<GlAVI*>(unlisted)->Texture(), 0u);
  EXPECT_EQ(DrawFlipped(listed), before);
  EXPECT_NE(static_cast<GlAVI*>(listed)->Texture(), 0u);
  g->OnDeviceLost();
  g->OnDeviceReset();
  EXPECT_NE(static_cast<GlAVI*>(listed)->Texture(), 0u);
  EXPECT_EQ(DrawFlipped(listed), before);
  // A listed video still there when the graphics object goes is deleted with it (TearDown).
}

TEST_F(VideoTest, DynamicImagesTakeWholeFramesOfPixels) {
  std::unique_ptr<DynamicImage> image16(g->CreateDynamicImage(64, 32, 16));
  ASSERT_NE(image16, nullptr);
  EXPECT_EQ(image16->name, "dynamic");
  EXPECT_EQ(image16->Kind(), 0x64796E78u);
  EXPECT_EQ(image16->width, 64);
  EXPECT_EQ(image16->height, 32);
  EXPECT_EQ(image16->Bits(), 16);
  EXPECT_EQ(image16->GetSurface(), nullptr);
  EXPECT_FALSE(image16->Update(0.1f));
  std::vector<uint32_t> texture;
  const uint32_t tex16 = static_cast<GlDynamicImage*>(image16.get())->Texture();
  ASSERT_TRUE(g->Device().ReadTexture(tex16, texture));
  EXPECT_TRUE(std::all_of(texture.begin(), texture.end(), [](uint32_t p) { return p == 0xFF000000u; }))
      << "cleared to 0: black, and opaque as R5G6B5 has no alpha";

  std::unique_ptr<DynamicImage> image32(g->CreateDynamicImage(40, 30, 32));
  const uint32_t tex32 = static_cast<GlDynamicImage*>(image32.get())->Texture();
  ASSERT_TRUE(g->Device().ReadTexture(tex32, texture));
  EXPECT_TRUE(std::all_of(texture.begin(), texture.end(), [](uint32_t p) { return p == 0u; }));

  // Rows go over as given: the data's first row is the texture's top row.
  std::vector<uint32_t> px(40 * 30);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0x80000000u | static_cast<uint32_t>(i * 0x010305);
  EXPECT_TRUE(image32->SetPixels(reinterpret_cast<const uint8_t*>(px.data())));
  ASSERT_TRUE(g->Device().ReadTexture(tex32, texture));
  EXPECT_EQ(texture, px);
  g->SetRenderState(kRsAlphaBlend, 0);
  ScreenVertex v[6];
  BuildQuad({0, 0}, {40.0f / kWidth, 30.0f / kHeight}, {0, 0}, {1, 1}, 0xFFFFFFFF, v);
  g->SetTexture(0, image32.get());
  g->DrawArray(v, 6, kPrimTriangleList);
  const std::vector<uint32_t> drawn = Read(0, 0, 40, 30);
  for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(drawn[i] & 0xFFFFFF, px[i] & 0xFFFFFF) << i;

  // 16 bits take the same 4-byte pixels and drop their alpha.
  std::vector<uint32_t> px16(64 * 32, 0x00123456u);
  EXPECT_TRUE(image16->SetPixels(reinterpret_cast<const uint8_t*>(px16.data())));
  ASSERT_TRUE(g->Device().ReadTexture(tex16, texture));
  EXPECT_EQ(texture[0], 0xFF123456u);
  EXPECT_FALSE(image16->SetPixels(nullptr));

  // A size no texture can have: one error, no texture, and SetPixels says so.
  Captured().clear();
  std::unique_ptr<DynamicImage> huge(g->CreateDynamicImage(100000, 100000, 32));
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(CountLines("Unable to create a 100000 x 100000 texture surface for the AVI file"), 1u);
  EXPECT_EQ(static_cast<GlDynamicImage*>(huge.get())->Texture(), 0u);
  EXPECT_FALSE(huge->SetPixels(reinterpret_cast<const uint8_t*>(px.data())));
  std::unique_ptr<DynamicImage> empty(g->CreateDynamicImage(0, 10, 32));
  EXPECT_EQ(static_cast<GlDynamicImage*>(empty.get())->Texture(), 0u);
}

}  // namespace
}  // namespace render_test
