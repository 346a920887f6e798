// The worker protocol of util::HttpRequest: the worker owns its result until
// the main thread takes it under the job's lock; cancellation is a flag.
#include "engine/core/base/http/http_request.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/core/base/http/http_client.h"
#include "engine/core/base/log/log.h"

namespace util {

// Runs one GET at a time on a worker thread while the frame loop polls for its end. Start puts the
// built URL in a shared job and launches RunJob, which retries failed connections and publishes
// its result under the job's mutex. Poll sees done and has Finish join the worker and collect the
// result, or calls Abort when the frame-time count-down runs out. Cancelling travels the other
// way, through the atomic flag and the same condition variable. A worker that does not stop soon
// is parked in retired_ and joined by a later Start or Poll, or by the destructor.
struct HttpJob {
  std::string url;
  std::chrono::steady_clock::time_point deadline;
  std::atomic<bool> cancel{false};
  std::mutex mutex;
  std::condition_variable wake;
  // Guarded by mutex.
  bool done = false;
  std::string response;
  std::string failure;  // for the main thread's log line; empty on success
  int attempts = 0;
};

namespace {

// The job is taken by value, so it stays alive for this thread whatever the HttpRequest does with
// its own pointer.
void RunJob(std::shared_ptr<HttpJob> job) {
  HttpClient client;
  std::string response = HttpRequest::kError;
  std::string failure;
  int attempts = 0;
  // Every transfer gets what is left of the job's wall-clock bound, so a
  // frozen frame clock and a peer that never answers cannot hold it for good.
  const auto deadline = job->deadline;

  // Only a connection failure before any answer is retried: a completed
  // exchange, even with an empty body, may already have changed the server.
  while (attempts < HttpRequest::kMaxAttempts) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Less than a millisecond left truncates to 0, which HttpClient::Get would take as no limit,
    // so the loop must end here. An earlier attempt's error is kept as the reason.
    if (left.count() <= 0) {
      if (failure.empty()) failure = "no answer within the time limit";
      break;
    }
    ++attempts;
    HttpReply reply = client.Get(job->url, job->cancel, static_cast<long>(left.count()));
    if (reply.cancelled) {
      failure = "cancelled";
      break;
    }
    if (reply.answered) {
      if (reply.ok) {
        response = std::move(reply.body);
        failure.clear();
      } else {
        failure = reply.error;
      }
      break;
    }
    failure = reply.error;
    if (!reply.retryable || attempts >= HttpRequest::kMaxAttempts) break;
    std::unique_lock<std::mutex> lock(job->mutex);
    const auto resume = std::chrono::steady_clock::now() + std::chrono::milliseconds(HttpRequest::kRetryPauseMs);
    if (resume >= deadline) break;
    // The wait gives up the mutex during the pause and ends early once cancel is set and wake is
    // notified.
    if (job->wake.wait_until(lock, resume, [&] { return job->cancel.load(); })) {
      failure = "cancelled";
      break;
    }
  }

  std::lock_guard<std::mutex> lock(job->mutex);
  job->response = std::move(response);
  job->failure = std::move(failure);
  job->attempts = attempts;
  job->done = true;
  job->wake.notify_all();
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned, so bytes from 0x80 up cannot give a negative index into kHex. A space, 0x20,
    // splits into 2 and 0 and becomes %20.
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

HttpRequest& HttpRequest::Instance() {
  static HttpRequest instance;
  return instance;
}

HttpRequest::HttpRequest() = default;

HttpRequest::~HttpRequest() {
  if (job_) {
    // The flag is set before the mutex is taken and released: a worker about to pause then either
    // sees cancel or is already waiting when notify_all comes, so the wake-up is not lost.
    job_->cancel = true;
    { std::lock_guard<std::mutex> lock(job_->mutex); }
    job_->wake.notify_all();
    if (worker_.joinable()) worker_.join();
    job_.reset();
  }
  ReapRetired(true);
}

void HttpRequest::AddParam(const std::string& name, const std::string& value) {
  std::string v = value.substr(0, kMaxValueBytes);
  if (value.size() > kMaxValueBytes) {
    // Never leave half a UTF-8 sequence at the cut.
    std::size_t end = v.size();
    std::size_t lead = end;
    while (lead > 0 && (static_cast<unsigned char>(v[lead - 1]) & 0xC0) == 0x80) --lead;
    // With 254 ASCII bytes followed by C3 A9, the cut at 255 leaves C3 alone: need is 2 but only 1
    // byte is there, so v shrinks to 254.
    if (lead > 0) {
      const auto c = static_cast<unsigned char>(v[lead - 1]);
      std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (end - (lead - 1) < need) v.resize(lead - 1);
    }
  }
  params_.push_back({name, std::move(v)});
}

void HttpRequest::AddParam(const std::string& name, int value) { params_.push_back({name, std::to_string(value)}); }

std::string HttpRequest::BuildUrl() const {
  std::string url = baseUrl_;
  for (std::size_t i = 0; i < params_.size(); ++i) {
    url += i == 0 ? '?' : '&';
    url += PercentEncode(params_[i].name);
    url += '=';
    url += PercentEncode(params_[i].value);
  }
  return url;
}

bool HttpRequest::Start() {
  ReapRetired(false);
  if (job_) return false;
  auto job = std::make_shared<HttpJob>();
  job->url = BuildUrl();
  job->deadline = std::chrono::steady_clock::now() + realTimeLimit_;
  try {
    // worker_ holds no joinable thread here, or the assignment would terminate the program: Finish
    // joins it and Abort moves it out before job_ becomes null.
    worker_ = std::thread(RunJob, job);
  } catch (const std::system_error& e) {
    LOG_ERROR("HTTP request could not start its worker: " << e.what());
    response_ = kError;
    return false;
  }
  job_ = std::move(job);
  remaining_ = kTimeOutSeconds;
  return true;
}

HttpPoll HttpRequest::Poll(float frameTime) {
  ReapRetired(false);
  if (!job_) return HttpPoll::Idle;
  bool done;
  {
    std::lock_guard<std::mutex> lock(job_->mutex);
    done = job_->done;
  }
  // Checked before the count-down, so a result ready on the frame where time would run out is
  // still delivered.
  if (done) {
    Finish();
    return HttpPoll::Done;
  }
  remaining_ -= frameTime;
  if (remaining_ < 0.0f) {
    LOG_WARNING("HTTP request timed out");
    Abort();
    return HttpPoll::Done;
  }
  return HttpPoll::Running;
}

void HttpRequest::Finish() {
  if (worker_.joinable()) worker_.join();
  std::shared_ptr<HttpJob> job = std::move(job_);
  std::string failure;
  int attempts;
  {
    std::lock_guard<std::mutex> lock(job->mutex);
    response_ = std::move(job->response);
    failure = std::move(job->failure);
    attempts = job->attempts;
  }
  if (!failure.empty()) {
    LOG_WARNING("HTTP request failed after " << attempts << " attempt(s): " << failure);
  }
}

void HttpRequest::Abort() {
  if (!job_) return;
  job_->cancel = true;
  bool done;
  {
    std::unique_lock<std::mutex> lock(job_->mutex);
    job_->wake.notify_all();
    done = job_->wake.wait_for(lock, std::chrono::milliseconds(100), [&] { return job_->done; });
  }
  // Finish takes what the worker left, which is kError unless a complete 2xx answer had already
  // come in.
  if (done) {
    Finish();
    return;
  }
  // The thread keeps its job for the later join; its late result is never read, and a new request
  // can start at once.
  retired_.push_back({std::move(worker_), job_});
  job_.reset();
  response_ = kError;
}

void HttpRequest::ReapRetired(bool wait) {
  for (auto it = retired_.begin(); it != retired_.end();) {
    bool done;
    {
      std::unique_lock<std::mutex> lock(it->job->mutex);
      if (wait) it->job->wake.wait(lock, [&] { return it->job->done; });
      done = it->job->done;
    }
    // The lock is released by now, as erasing may destroy the job and its mutex.
    if (done) {
      if (it->thread.joinable()) it->thread.join();
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace util
