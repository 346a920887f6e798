// libcurl behind platform::http::Transfer, driven through a multi handle so a
// cancel flag is seen within a few milliseconds.
#include "platform/http/http_transfer.h"

#include "platform/http/curl_library.h"

namespace platform {
namespace http {
namespace {

// How long one wait on the socket may last before the cancel flag is read again.
constexpr int kPollSliceMs = 10;

// Passed to WriteBody as its user pointer. The truncated flag lets Get tell a stop at the limit
// from a real write error.
struct BodySink {
  std::string* body;
  std::size_t limit;
  bool truncated = false;
};

// libcurl takes a return value other than the byte count offered as a failure and ends with
// CURLE_WRITE_ERROR. With limit 10 and 8 bytes held, a chunk of 5 adds 2, sets truncated and
// returns 0. A body of exactly the limit is not truncated. The body never grows past the limit, so
// room cannot wrap.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t bytes = size * count;
  const size_t room = sink->limit - sink->body->size();
  if (bytes <= room) {
    sink->body->append(data, bytes);
    return bytes;
  }
  sink->body->append(data, room);
  sink->truncated = true;
  return 0;  // stops the transfer: the rest is never read
}

bool HasHttpScheme(const std::string& url) {
  auto starts = [&](const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
      if (i >= url.size()) return false;
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

// Failures of the connection rather than of the request. Get offers a retry for these only if no
// status arrived.
bool IsConnectionFailure(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return true;
    default: return false;
  }
}

}  // namespace

struct Transfer::Impl {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  std::string failure;  // why the library could not be used, when it could not
};

// Until loading succeeds the curl names are null function pointers, so nothing may be called
// through them. Both handles then stay null, which Get and the destructor test.
Transfer::Transfer() : impl_(new Impl) {
  if (!LoadCurlLibrary(impl_->failure)) return;
  impl_->easy = curl_easy_init();
  impl_->multi = curl_multi_init();
}

Transfer::~Transfer() {
  if (impl_->easy) curl_easy_cleanup(impl_->easy);
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

// Blocks until the transfer ends, fails or is cancelled. It reuses the object's two handles, so
// one Transfer can run only one Get at a time.
TransferResult Transfer::Get(const TransferRequest& request, const std::atomic<bool>& cancel) {
  TransferResult result;
  if (!impl_->easy || !impl_->multi) {
    // An empty failure means the library loaded but a handle could not be created.
    result.error = impl_->failure.empty() ? "libcurl could not be initialised" : impl_->failure;
    return result;
  }
  if (!HasHttpScheme(request.url)) {
    result.error = "not an http:// or https:// address";
    return result;
  }

  CURL* easy = impl_->easy;
  // Clears the options of the previous Get but keeps live connections for reuse.
  curl_easy_reset(easy);
  char errorText[CURL_ERROR_SIZE] = {0};
  BodySink sink{&result.body, request.maxBody};

  struct curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) {
    // A failed append returns null and leaves the old list alone, so the result needs its own
    // variable for the list to be freed.
    struct curl_slist* grown = curl_slist_append(headers, h.c_str());
    if (!grown) {
      curl_slist_free_all(headers);
      result.error = "out of memory building headers";
      return result;
    }
    headers = grown;
  }

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back to the caller as an ordinary answer with its 3xx status.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);

  CURLcode code = CURLE_OK;
  bool finished = false;
  if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
    result.error = "cannot start the transfer";
  } else {
    int running = 1;
    while (!finished) {
      // Read before each perform, so a flag already set stops the transfer before anything is
      // sent.
      if (cancel.load(std::memory_order_acquire)) {
        result.cancelled = true;
        break;
      }
      CURLMcode mc = curl_multi_perform(impl_->multi, &running);
      if (mc != CURLM_OK) {
        result.error = curl_multi_strerror(mc);
        break;
      }
      int queued = 0;
      // The transfer's own result arrives only as a message here; curl_multi_perform reports just
      // the state of the multi handle.
      while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
          code = msg->data.result;
          finished = true;
        }
      }
      if (finished || running == 0) break;
      int fds = 0;
      mc = curl_multi_poll(impl_->multi, nullptr, 0, kPollSliceMs, &fds);
      if (mc != CURLM_OK) {
        result.error = curl_multi_strerror(mc);
        break;
      }
    }
    // Needed on every way out of the loop: it aborts an unfinished transfer and lets the next Get
    // add the handle again.
    curl_multi_remove_handle(impl_->multi, easy);
  }

  long status = 0;
  // The status stays 0 if no response came, which is what answered rests on.
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  result.status = status;
  result.answered = status != 0;
  // A body cut at the limit counts as success: the write error is skipped below and error stays
  // empty.
  result.truncated = sink.truncated;
  if (result.cancelled) {
    result.error = "cancelled";
  } else if (finished && code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink.truncated)) {
    result.error = errorText[0] ? errorText : curl_easy_strerror(code);
    result.retryable = !result.answered && IsConnectionFailure(code);
  } else if (!finished && result.error.empty()) {
    result.error = "transfer ended without a result";
  }
  // The handle keeps pointers to these; detach before they go.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
  // The error buffer and the sink are locals of this call, while the handle lives on.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
  curl_slist_free_all(headers);
  return result;
}

}  // namespace http
}  // namespace platform
