// util::HttpClient: one HTTP GET in the engine's request form, over the platform transfer.
#pragma once

#include <atomic>
#include <string>

#include "platform/http/http_transfer.h"

namespace util {

struct HttpReply {
  bool answered = false;  // a status line came back (the server saw the request)
  bool ok = false;        // answered with a 2xx status and a complete body
  bool cancelled = false;
  bool retryable = false;  // failed before any answer, in a way worth retrying
  long status = 0;
  std::string body;   // cut at its first zero byte, at most kMaxBody bytes
  std::string error;  // why it failed, for the log
};

class HttpClient {
 public:
  static constexpr const char* kUserAgent = "DRAVELIN";
  static constexpr long kConnectTimeoutMs = 5000;
  static constexpr std::size_t kMaxBody = 65535;

  // Sends "GET <path?query> HTTP/1.0" with the engine's user agent and
  // "Accept: */*". `cancel` may be set from another thread to end it early;
  // the whole exchange ends after timeoutMs (0: no limit).
  HttpReply Get(const std::string& url, const std::atomic<bool>& cancel, long timeoutMs = 0);

 private:
  platform::http::Transfer transfer_;
};

}  // namespace util
