// Motion-JPEG in AVI through libavcodec's encoder and libavformat's muxer.
#include "platform/video/avi_writer.h"

#include <cstring>
#include <vector>

#include "platform/video/av_library.h"

namespace platform::video {
namespace {

// Calls through a pointer that LoadAvLibraries fills, so it may run only after that succeeded.
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

}  // namespace

// Owns everything one output file needs; the stream belongs to the format context and is freed
// with it.
struct AviWriter::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::vector<uint8_t> input;
  // Timestamp of the next frame, in units of one frame's duration.
  int64_t next = 0;
  bool headerWritten = false;
  bool finished = false;

  // Also cleans up a half-built state when Open fails, hence the checks. The trailer needs the
  // file still open, and the file must be closed before the format context that points to it is
  // freed.
  ~State() {
    if (format && headerWritten && !finished) av_write_trailer(format);
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&codec);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  // Sends a frame (null drains) and writes every packet the encoder gives back.
  bool Encode(const AVFrame* f, std::string& error) {
    int r = avcodec_send_frame(codec, f);
    if (r < 0) {
      error = "encoder refused a frame (" + AvError(r) + ")";
      return false;
    }
    // Emptying the encoder after each send leaves it room for the next frame. EAGAIN means it
    // wants more input, EOF that a drain is complete.
    for (;;) {
      r = avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) {
        error = "encoding failed (" + AvError(r) + ")";
        return false;
      }
      // The muxer may have replaced the stream's time base when the header was written, so encoder
      // ticks are converted to it.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's reference and leaves the packet blank, ready for the next round.
      r = av_interleaved_write_frame(format, packet);
      if (r < 0) {
        error = "writing failed (" + AvError(r) + ")";
        return false;
      }
    }
  }
};

// Defined here because unique_ptr can destroy State only where the type is complete.
AviWriter::AviWriter() = default;
AviWriter::~AviWriter() = default;

bool AviWriter::Open(const std::string& path, const AviWriterSettings& settings, std::string& error) {
  // Finishes and closes an earlier file first; after a failed Open the writer is therefore closed.
  s_.reset();
  if (!LoadAvLibraries(error)) return false;
  // The conversion to full-range JPEG YUV is meant; libswscale's notice about it is noise.
  if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
  // Built aside and moved into s_ only at the end, so each early return frees what was made so
  // far.
  auto s = std::make_unique<State>();
  if (settings.width <= 0 || settings.height <= 0 || settings.framesPerSecond <= 0) {
    error = "bad clip settings";
    return false;
  }
  int r = avformat_alloc_output_context2(&s->format, nullptr, "avi", nullptr);
  if (r < 0 || !s->format) {
    error = "no AVI muxer (" + AvError(r) + ")";
    return false;
  }
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!encoder) {
    error = "no Motion-JPEG encoder";
    return false;
  }
  s->stream = avformat_new_stream(s->format, nullptr);
  s->codec = avcodec_alloc_context3(encoder);
  s->frame = av_frame_alloc();
  s->packet = av_packet_alloc();
  if (!s->stream || !s->codec || !s->frame || !s->packet) {
    error = "out of memory";
    return false;
  }
  s->codec->width = settings.width;
  s->codec->height = settings.height;
  // One tick is one frame: at 25 frames per second, timestamp 50 is second 2.
  s->codec->time_base = AVRational{1, settings.framesPerSecond};
  s->codec->framerate = AVRational{settings.framesPerSecond, 1};
  s->codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
  s->codec->color_range = AVCOL_RANGE_JPEG;
  // Selects a fixed quantiser, which the encoder takes from global_quality in lambda units, hence
  // the factor.
  s->codec->flags |= AV_CODEC_FLAG_QSCALE;
  s->codec->global_quality = FF_QP2LAMBDA * settings.quality;
  s->codec->thread_count = 1;
  // Must be set before the encoder is opened, which is when it produces its global header.
  if (s->format->oformat->flags & AVFMT_GLOBALHEADER) s->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((r = avcodec_open2(s->codec, encoder, nullptr)) < 0) {
    error = "cannot open the encoder (" + AvError(r) + ")";
    return false;
  }
  // Copied after opening, so that what the encoder set up itself is included.
  avcodec_parameters_from_context(s->stream->codecpar, s->codec);
  s->stream->time_base = s->codec->time_base;
  s->frame->format = s->codec->pix_fmt;
  s->frame->width = settings.width;
  s->frame->height = settings.height;
  s->frame->color_range = AVCOL_RANGE_JPEG;
  // Allocates by the format and size set above, so those must come first.
  if (av_frame_get_buffer(s->frame, 0) < 0) {
    error = "out of memory";
    return false;
  }
  s->scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGRA, settings.width, settings.height,
                             AV_PIX_FMT_YUVJ420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!s->scaler) {
    error = "cannot convert BGRA to YUV";
    return false;
  }
  // The file is created only after the settings, encoder and converter have proved usable, so
  // their failure leaves an existing file untouched.
  if ((r = avio_open(&s->format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
    error = "cannot create " + path + " (" + AvError(r) + ")";
    return false;
  }
  if ((r = avformat_write_header(s->format, nullptr)) < 0) {
    error = "cannot write the AVI header (" + AvError(r) + ")";
    return false;
  }
  // From here on the destructor owes the file a trailer.
  s->headerWritten = true;
  s_ = std::move(s);
  return true;
}

// With a negative pitch, bgra must still point at the top row.
bool AviWriter::WriteFrame(const uint8_t* bgra, ptrdiff_t pitch, std::string& error) {
  if (!bgra) {
    error = "no pixels";
    return false;
  }
  if (!s_ || s_->finished) {
    error = "writer not open";
    return false;
  }
  State& s = *s_;
  // The encoder may still hold the previous picture's buffer; this then gives the frame a new one.
  if (av_frame_make_writable(s.frame) < 0) {
    error = "out of memory";
    return false;
  }
  // libswscale may read a little past a row's end: the rows go through a padded copy.
  const int w = s.codec->width, h = s.codec->height;
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  // Rounds up to 64 bytes and adds 64 more: a width of 100 has 400 bytes, rounded to 448, giving
  // 512.
  const int padded = static_cast<int>((rowBytes + 63) / 64 * 64 + 64);
  s.input.assign(static_cast<size_t>(padded) * static_cast<size_t>(h) + 64, 0);
  for (int y = 0; y < h; ++y)
    std::memcpy(&s.input[static_cast<size_t>(y) * static_cast<size_t>(padded)],
                bgra + static_cast<ptrdiff_t>(y) * pitch, rowBytes);
  const uint8_t* planes[4] = {s.input.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {padded, 0, 0, 0};
  sws_scale(s.scaler, planes, strides, 0, s.codec->height, s.frame->data, s.frame->linesize);
  s.frame->pts = s.next++;
  return s.Encode(s.frame, error);
}

// Drains the encoder, then writes the trailer, then closes the file. The trailer is written even
// if draining failed, and the writer ends up closed whatever the result.
bool AviWriter::Finish(std::string& error) {
  if (!s_ || s_->finished) {
    error = "writer not open";
    return false;
  }
  State& s = *s_;
  const bool drained = s.Encode(nullptr, error);
  const int r = av_write_trailer(s.format);
  // Keeps the destructor, run by the reset below, from writing a second trailer.
  s.finished = true;
  const bool closed = avio_closep(&s.format->pb) >= 0;
  s_.reset();
  // Encode has already set the error.
  if (!drained) return false;
  if (r < 0 || !closed) {
    error = "cannot finish the AVI file (" + AvError(r) + ")";
    return false;
  }
  return true;
}

}  // namespace platform::video
