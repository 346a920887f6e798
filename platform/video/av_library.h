// libavformat, libavcodec, libswscale and libavutil, opened at the first video instead of at the
// program's start: with the eighty-odd codec libraries they bring, loading them took longer than
// the rest of the game's start-up to its menu, which shows no video.
//
// Inside platform::video the functions below are variables of the same names: the code calls
// them as it would call the libraries, and every call goes through the pointer loaded here.
// Only code that ran LoadAvLibraries with success may call them.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <string>

// Every function of the libraries that platform::video calls.
#define VELANDRA_AV_FUNCTIONS(X)              \
  X(avutil, av_dict_free)                     \
  X(avutil, av_dict_set)                      \
  X(avutil, av_frame_alloc)                   \
  X(avutil, av_frame_free)                    \
  X(avutil, av_frame_get_buffer)              \
  X(avutil, av_frame_make_writable)           \
  X(avutil, av_frame_move_ref)                \
  X(avutil, av_frame_unref)                   \
  X(avutil, av_free)                          \
  X(avutil, av_freep)                         \
  X(avutil, av_get_pix_fmt_name)              \
  X(avutil, av_image_check_size)              \
  X(avutil, av_log_get_level)                 \
  X(avutil, av_log_set_level)                 \
  X(avutil, av_malloc)                        \
  X(avutil, av_rescale_q)                     \
  X(avutil, av_strerror)                      \
  X(avcodec, av_packet_alloc)                 \
  X(avcodec, av_packet_free)                  \
  X(avcodec, av_packet_rescale_ts)            \
  X(avcodec, av_packet_unref)                 \
  X(avcodec, avcodec_alloc_context3)          \
  X(avcodec, avcodec_descriptor_get)          \
  X(avcodec, avcodec_find_decoder)            \
  X(avcodec, avcodec_find_encoder)            \
  X(avcodec, avcodec_flush_buffers)           \
  X(avcodec, avcodec_free_context)            \
  X(avcodec, avcodec_get_name)                \
  X(avcodec, avcodec_open2)                   \
  X(avcodec, avcodec_parameters_from_context) \
  X(avcodec, avcodec_parameters_to_context)   \
  X(avcodec, avcodec_receive_frame)           \
  X(avcodec, avcodec_receive_packet)          \
  X(avcodec, avcodec_send_frame)              \
  X(avcodec, avcodec_send_packet)             \
  X(avformat, av_find_input_format)           \
  X(avformat, av_interleaved_write_frame)     \
  X(avformat, av_read_frame)                  \
  X(avformat, av_seek_frame)                  \
  X(avformat, av_write_trailer)               \
  X(avformat, avformat_alloc_context)         \
  X(avformat, avformat_alloc_output_context2) \
  X(avformat, avformat_close_input)           \
  X(avformat, avformat_free_context)          \
  X(avformat, avformat_new_stream)            \
  X(avformat, avformat_open_input)            \
  X(avformat, avformat_write_header)          \
  X(avformat, avio_alloc_context)             \
  X(avformat, avio_closep)                    \
  X(avformat, avio_context_free)              \
  X(avformat, avio_open)                      \
  X(swscale, sws_freeContext)                 \
  X(swscale, sws_getCachedContext)            \
  X(swscale, sws_getContext)                  \
  X(swscale, sws_scale)

namespace platform::video {

#define VELANDRA_AV_DECLARE(library, name) extern decltype(&::name) name;
VELANDRA_AV_FUNCTIONS(VELANDRA_AV_DECLARE)
#undef VELANDRA_AV_DECLARE

// Opens the four libraries and looks up every function, once for the whole run; false with the
// reason (a library or function missing) when video cannot play, then and every later time.
bool LoadAvLibraries(std::string& error);

}  // namespace platform::video
