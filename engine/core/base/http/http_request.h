// util::HttpRequest: the engine's one HTTP GET at a time, run on a worker
// thread and polled by the main loop each frame.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace util {

struct HttpParam {
  std::string name;
  std::string value;
};

enum class HttpPoll {
  Idle,     // no request started since the last result was handed over
  Running,  // the worker is still at it
  Done,     // the request ended on this poll; GetResponse holds its result
};

struct HttpJob;

class HttpRequest {
 public:
  static constexpr const char* kError = "@@Error@@";
  static constexpr float kTimeOutSeconds = 30.0f;
  static constexpr int kMaxAttempts = 30;
  static constexpr int kRetryPauseMs = 100;
  static constexpr std::size_t kMaxValueBytes = 255;
  // Wall-clock bound of a whole request, retries included: the frame-time
  // count-down stands still while the game is paused.
  static constexpr std::chrono::milliseconds kRealTimeLimit{30000};

  static HttpRequest& Instance();

  HttpRequest();
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // "http://" + host + "/" + page; the parameters are appended to it.
  void SetBaseUrl(const std::string& url) { baseUrl_ = url; }
  const std::string& GetBaseUrl() const { return baseUrl_; }

  void ClearParams() { params_.clear(); }
  // Values longer than kMaxValueBytes are cut (at a UTF-8 boundary).
  void AddParam(const std::string& name, const std::string& value);
  void AddParam(const std::string& name, int value);
  const std::vector<HttpParam>& GetParams() const { return params_; }

  // Base URL, then "?" and name=value pairs joined by "&", in the order
  // added, each name and value percent-encoded.
  std::string BuildUrl() const;

  bool IsBusy() const { return job_ != nullptr; }

  // The wall-clock bound of requests started from now on (tests shorten it).
  void SetRealTimeLimit(std::chrono::milliseconds limit) { realTimeLimit_ = limit; }

  // Starts the request on a worker thread. False, with nothing sent and the
  // response untouched, when one is already running.
  bool Start();

  // Called once per frame with the smoothed frame time: counts the time-out
  // down and, once the worker has finished or the time is up, hands over the
  // result (the answer body, or kError) and returns Done.
  HttpPoll Poll(float frameTime);

  // Cancels a running request; the response becomes kError. Never blocks
  // for longer than a brief grace period: a worker still busy is joined later.
  void Abort();

  const std::string& GetResponse() const { return response_; }

 private:
  void ReapRetired(bool wait);
  void Finish();

  std::string baseUrl_;
  std::vector<HttpParam> params_;
  std::string response_;
  float remaining_ = 0.0f;
  std::chrono::milliseconds realTimeLimit_ = kRealTimeLimit;
  std::shared_ptr<HttpJob> job_;
  std::thread worker_;
  struct Retired {
    std::thread thread;
    std::shared_ptr<HttpJob> job;
  };
  std::vector<Retired> retired_;
};

// RFC 3986 percent-encoding: everything but A-Z a-z 0-9 - . _ ~ becomes %XX.
std::string PercentEncode(const std::string& text);

}  // namespace util
