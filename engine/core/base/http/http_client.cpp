// The engine's request form on top of platform::http::Transfer.
#include "engine/core/base/http/http_client.h"

namespace util {

HttpReply HttpClient::Get(const std::string& url, const std::atomic<bool>& cancel, long timeoutMs) {
  platform::http::TransferRequest request;
  request.url = url;
  request.userAgent = kUserAgent;
  request.headers = {"Accept: */*"};
  request.http10 = true;
  request.connectTimeoutMs = kConnectTimeoutMs;
  request.totalTimeoutMs = timeoutMs;
  request.maxBody = kMaxBody;

  platform::http::TransferResult result = transfer_.Get(request, cancel);

  HttpReply reply;
  reply.answered = result.answered;
  reply.cancelled = result.cancelled;
  reply.retryable = result.retryable;
  reply.status = result.status;
  reply.error = result.error;
  // A body capped at the limit still counts as the answer; a body cut short
  // by the peer does not.
  const bool complete = result.error.empty();
  reply.ok = result.answered && complete && result.status >= 200 && result.status < 300;
  if (reply.ok) {
    std::string::size_type zero = result.body.find('\0');
    reply.body = zero == std::string::npos ? std::move(result.body) : result.body.substr(0, zero);
  } else if (result.answered && complete) {
    reply.error = "server answered with status " + std::to_string(result.status);
  }
  return reply;
}

}  // namespace util
