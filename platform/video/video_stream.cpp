// AVI video stream over libavformat/libavcodec with our own byte source, BGRA through libswscale.
#include "platform/video/video_stream.h"

#include "platform/video/av_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform::video {
namespace {

constexpr int kIoBufferSize = 32 * 1024;
// Decoder errors in a row, with no packet read in between, after which a stream is given up.
constexpr int kMaxStuckErrors = 8;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

// libav* would otherwise print its own lines about every bad file to stderr; callers log once.
void QuietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Nested opens (other files, URLs) are never allowed: a stream reads its one source only.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

struct VideoStream::State {
  // The byte source: a plain file or a memory block.
  FILE* file = nullptr;
  int64_t fileSize = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;

  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;        // the current frame
  AVFrame* scratch = nullptr;      // receives the next one, so a failed decode keeps the current
  std::vector<uint8_t> converted;  // BGRA rows as libswscale writes them
  int streamIndex = -1;
  StreamInfo info;
  int64_t current = -1;
  // A decoded frame that lies beyond the next index (frames between were dropped from the file):
  // it waits in `scratch` while the current picture is held for the missing ones.
  int64_t pendingIndex = -1;
  // Frames come out of a reordering decoder (B-frames) in presentation order but with timestamps
  // of the packets that pushed them out; such streams count the frames they give instead.
  bool countFrames = false;
  bool demuxEnded = false;  // every packet read; the decoder was told so
  bool decoderEnded = false;

  ~State() {
    sws_freeContext(scaler);
    av_frame_free(&scratch);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);  // frees nothing of ours: the I/O context is custom
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    if (file) std::fclose(file);
  }

  static int Read(void* opaque, uint8_t* buf, int wanted) {
    auto* s = static_cast<State*>(opaque);
    if (wanted <= 0) return 0;
    size_t n = 0;
    if (s->file) {
      n = std::fread(buf, 1, static_cast<size_t>(wanted), s->file);
    } else {
      n = std::min(static_cast<size_t>(wanted), s->size - s->pos);
      if (n) std::memcpy(buf, s->data + s->pos, n);
      s->pos += n;
    }
    return n == 0 ? AVERROR_EOF : static_cast<int>(n);
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* s = static_cast<State*>(opaque);
    const int64_t total = s->file ? s->fileSize : static_cast<int64_t>(s->size);
    if (whence & AVSEEK_SIZE) return total;
    whence &= ~AVSEEK_FORCE;
    int64_t base = 0;
    if (whence == SEEK_CUR)
      base = s->file ? ftello(s->file) : static_cast<int64_t>(s->pos);
    else if (whence == SEEK_END)
      base = total;
    else if (whence != SEEK_SET)
      return AVERROR(EINVAL);
    const int64_t target = base + offset;
    if (target < 0 || target > total) return AVERROR(EINVAL);
    if (s->file) {
      if (fseeko(s->file, target, SEEK_SET) != 0) return AVERROR(errno);
    } else {
      s->pos = static_cast<size_t>(target);
    }
    return target;
  }
};

VideoStream::VideoStream() = default;
VideoStream::~VideoStream() = default;

bool VideoStream::IsOpen() const { return s_ != nullptr; }

const StreamInfo& VideoStream::Info() const {
  static const StreamInfo kNone;
  return s_ ? s_->info : kNone;
}

int64_t VideoStream::CurrentIndex() const { return s_ ? s_->current : -1; }

void VideoStream::Close() { s_.reset(); }

bool VideoStream::OpenFile(const std::string& path, std::string& error) {
  Close();
  if (!LoadAvLibraries(error)) return false;
  // Non-blocking, so that a FIFO is refused instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + " is not a regular file";
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    error = "cannot open " + path;
    return false;
  }
  auto state = std::make_unique<State>();
  state->file = file;
  state->fileSize = static_cast<int64_t>(st.st_size);
  return Open(std::move(state), error);
}

bool VideoStream::OpenMemory(const uint8_t* data, size_t size, std::string& error) {
  Close();
  if (!LoadAvLibraries(error)) return false;
  auto state = std::make_unique<State>();
  state->data = data;
  state->size = data ? size : 0;
  return Open(std::move(state), error);
}

bool VideoStream::Open(std::unique_ptr<State> s, std::string& error) {
  QuietLibraries();
  const AVInputFormat* avi = av_find_input_format("avi");
  if (!avi) {
    error = "this libavformat has no AVI demuxer";
    return false;
  }
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) {
    error = "out of memory";
    return false;
  }
  s->io = avio_alloc_context(buffer, kIoBufferSize, 0, s.get(), &State::Read, nullptr, &State::Seek);
  if (!s->io) {
    av_free(buffer);
    error = "out of memory";
    return false;
  }
  s->format = avformat_alloc_context();
  if (!s->format) {
    error = "out of memory";
    return false;
  }
  s->format->pb = s->io;
  s->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  s->format->io_open = RefuseNestedOpen;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  int r = avformat_open_input(&s->format, "", avi, &options);
  av_dict_free(&options);
  if (r < 0) {
    // avformat_open_input frees the context on failure.
    s->format = nullptr;
    error = "not a readable AVI file (" + AvError(r) + ")";
    return false;
  }

  for (unsigned i = 0; i < s->format->nb_streams; ++i) {
    AVStream* st = s->format->streams[i];
    if (s->streamIndex < 0 && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
      s->streamIndex = static_cast<int>(i);
    else
      st->discard = AVDISCARD_ALL;
  }
  if (s->streamIndex < 0) {
    error = "no video stream";
    return false;
  }
  AVStream* st = s->format->streams[s->streamIndex];
  const AVCodecParameters* par = st->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide ||
      av_image_check_size(static_cast<unsigned>(par->width), static_cast<unsigned>(par->height), 0, nullptr) < 0) {
    error = "unsupported frame size " + std::to_string(par->width) + " x " + std::to_string(par->height);
    return false;
  }
  if (st->time_base.num <= 0 || st->time_base.den <= 0) {
    error = "no frame rate";
    return false;
  }
  s->info.width = par->width;
  s->info.height = par->height;
  s->info.frameCount = st->nb_frames;
  s->info.codec = avcodec_get_name(par->codec_id);
  // The header's counts are reported as they stand; callers judge them.
  if (s->info.frameCount > 0) s->info.durationMs = av_rescale_q(s->info.frameCount, st->time_base, AVRational{1, 1000});

  s_ = std::move(s);
  return true;
}

bool VideoStream::OpenDecoder(std::string& error) {
  if (!s_) {
    error = "no stream";
    return false;
  }
  State& s = *s_;
  if (s.codec) return true;
  const AVCodecParameters* par = s.format->streams[s.streamIndex]->codecpar;
  int r = 0;
  if (!s.packet) s.packet = av_packet_alloc();
  if (!s.frame) s.frame = av_frame_alloc();
  if (!s.scratch) s.scratch = av_frame_alloc();
  if (!s.packet || !s.frame || !s.scratch) {
    error = "out of memory";
    return false;
  }
  const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
  if (!decoder) {
    error = "no decoder for codec " + s.info.codec;
    return false;
  }
  s.codec = avcodec_alloc_context3(decoder);
  if (!s.codec || avcodec_parameters_to_context(s.codec, par) < 0) {
    avcodec_free_context(&s.codec);
    error = "cannot set up decoder " + s.info.codec;
    return false;
  }
  // Frames are decoded on the caller's thread, one at a time, and never larger than allowed.
  s.codec->thread_count = 1;
  s.codec->max_pixels = static_cast<int64_t>(kMaxSide) * kMaxSide;
  if ((r = avcodec_open2(s.codec, decoder, nullptr)) < 0) {
    avcodec_free_context(&s.codec);
    error = "cannot open decoder " + s.info.codec + " (" + AvError(r) + ")";
    return false;
  }
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id);
  s.countFrames = descriptor && (descriptor->props & AV_CODEC_PROP_REORDER);
  return true;
}

bool VideoStream::DecodeNext(std::string& error) {
  if (!s_ || !s_->codec) {
    error = "no decoder";
    return false;
  }
  State& s = *s_;
  if (s.pendingIndex >= 0) {
    if (s.current + 1 >= s.pendingIndex) {
      av_frame_unref(s.frame);
      av_frame_move_ref(s.frame, s.scratch);
      s.current = s.pendingIndex;
      s.pendingIndex = -1;
    } else {
      ++s.current;
    }
    return true;
  }
  int stuck = 0;
  for (;;) {
    if (s.decoderEnded) {
      error = "end of stream";
      return false;
    }
    int r = avcodec_receive_frame(s.codec, s.scratch);
    if (r == 0) {
      int64_t index = s.current + 1;
      if (!s.countFrames) {
        // AVI timestamps count frames of the stream's time base; one that does not move forward
        // is taken as the frame after the current.
        const int64_t pts = s.scratch->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE && pts > s.current) index = pts;
      }
      if (index > s.current + 1 && s.frame->data[0]) {
        // Frames dropped from the file (empty chunks) show the picture before them.
        s.pendingIndex = index;
        ++s.current;
        return true;
      }
      av_frame_unref(s.frame);
      av_frame_move_ref(s.frame, s.scratch);
      s.current = index;
      return true;
    }
    if (r == AVERROR_EOF) {
      s.decoderEnded = true;
      continue;
    }
    if (r != AVERROR(EAGAIN)) {
      // A frame that does not decode is dropped; the decoder goes on with the next packet.
      if (++stuck > kMaxStuckErrors) {
        error = "decoder failed (" + AvError(r) + ")";
        return false;
      }
      continue;
    }
    if (s.demuxEnded) {
      // The drain packet was sent, yet the decoder asks for more: nothing further will come.
      s.decoderEnded = true;
      continue;
    }
    r = av_read_frame(s.format, s.packet);
    if (r < 0) {
      s.demuxEnded = true;
      avcodec_send_packet(s.codec, nullptr);
      continue;
    }
    stuck = 0;
    if (s.packet->stream_index == s.streamIndex) {
      if (s.packet->size == 0) {
        // An empty chunk is a dropped frame, never the decoder's end-of-stream signal.
        av_packet_unref(s.packet);
        if (s.countFrames) {
          ++s.current;
          return true;
        }
        continue;
      }
      r = avcodec_send_packet(s.codec, s.packet);
      if (r < 0 && r != AVERROR(EAGAIN)) ++stuck;
    }
    av_packet_unref(s.packet);
  }
}

bool VideoStream::Rewind(int64_t target, std::string& error) {
  State& s = *s_;
  // Back to the key frame at or before the target (the start when the file has no index).
  if (av_seek_frame(s.format, s.streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(s.format, s.streamIndex, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(s.format, s.streamIndex, 0, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD) < 0) {
    error = "cannot rewind the stream";
    return false;
  }
  avcodec_flush_buffers(s.codec);
  av_frame_unref(s.frame);
  av_frame_unref(s.scratch);
  s.current = -1;
  s.pendingIndex = -1;
  s.demuxEnded = false;
  s.decoderEnded = false;
  return true;
}

bool VideoStream::DecodeFrame(int64_t index, std::string& error) {
  if (!s_ || !s_->codec) {
    error = "no decoder";
    return false;
  }
  State& s = *s_;
  if (index < 0 || index >= s.info.frameCount) {
    error = "frame " + std::to_string(index) + " is outside the stream";
    return false;
  }
  if (index == s.current) return true;
  if (index < s.current || s.decoderEnded) {
    // A reordering stream goes back to its start: which frame a key frame in its middle shows
    // first is not known from the file.
    if (!Rewind(s.countFrames ? 0 : index, error)) return false;
    if (!DecodeNext(error)) return false;
    // Landed past the index (on an empty chunk's key frame entry, say): no picture to hold for
    // the frames before, so decoding starts over from the beginning.
    if (s.current > index && (!Rewind(0, error) || !DecodeNext(error))) return false;
  }
  while (s.current < index)
    if (!DecodeNext(error)) return false;
  return true;
}

bool VideoStream::ConvertFrame(uint8_t* out, ptrdiff_t pitch, bool bottomUp, std::string& error) {
  if (!s_ || s_->current < 0 || !s_->frame || !s_->frame->data[0]) {
    error = "no decoded frame";
    return false;
  }
  State& s = *s_;
  const AVFrame* f = s.frame;
  const int w = s.info.width;
  const int h = s.info.height;
  if (!out || pitch < static_cast<ptrdiff_t>(w) * 4 || f->width <= 0 || f->height <= 0 || f->format < 0) {
    error = "bad frame or target";
    return false;
  }
  // A frame whose size differs from the header's is scaled to it.
  s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                  AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.scaler) {
    error = "cannot convert frames of format " +
            std::string(av_get_pix_fmt_name(static_cast<AVPixelFormat>(f->format))
                            ? av_get_pix_fmt_name(static_cast<AVPixelFormat>(f->format))
                            : "?");
    return false;
  }
  // libswscale's vector code may write past the end of a row (a whole block of pixels for
  // narrow frames), so it writes into a padded buffer of ours and the rows are copied out.
  const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(w) * 4;
  const int scratchPitch = static_cast<int>((rowBytes + 63) / 64 * 64 + 64);
  const size_t scratchSize = static_cast<size_t>(scratchPitch) * static_cast<size_t>(h) + 64;
  if (s.converted.size() < scratchSize) s.converted.resize(scratchSize);
  uint8_t* planes[4] = {s.converted.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {scratchPitch, 0, 0, 0};
  if (sws_scale(s.scaler, f->data, f->linesize, 0, f->height, planes, strides) <= 0) {
    error = "frame conversion failed";
    return false;
  }
  for (int y = 0; y < h; ++y) {
    const int row = bottomUp ? h - 1 - y : y;
    std::memcpy(out + static_cast<ptrdiff_t>(y) * pitch,
                s.converted.data() + static_cast<ptrdiff_t>(row) * scratchPitch, static_cast<size_t>(rowBytes));
  }
  return true;
}

}  // namespace platform::video
