// One HTTP GET over libcurl, cancellable from another thread; no engine types.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace http {

struct TransferRequest {
  std::string url;  // only http:// and https:// are accepted
  std::string userAgent;
  std::vector<std::string> headers;  // "Name: value", replacing curl's own of that name
  bool http10 = true;
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 0;      // 0: no limit beyond cancellation
  std::size_t maxBody = 65535;  // bytes kept; the transfer stops once reached
};

struct TransferResult {
  // True once a status line came back: the server saw and answered the request.
  bool answered = false;
  bool cancelled = false;
  bool truncated = false;  // the body reached maxBody and the rest was not read
  // No answer came, and the failure was in reaching the server or in the
  // connection itself (refused, unresolved, reset, closed): worth another try.
  bool retryable = false;
  long status = 0;
  std::string body;
  std::string error;  // empty on a clean exchange
};

// A reusable transfer handle. One thread at a time may use an instance.
class Transfer {
 public:
  Transfer();
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Blocks until the exchange ends, fails, or `cancel` turns true (checked
  // every few milliseconds, so cancellation is prompt even on a stalled peer).
  TransferResult Get(const TransferRequest& request, const std::atomic<bool>& cancel);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace http
}  // namespace platform
