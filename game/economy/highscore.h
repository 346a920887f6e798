// The online score table: sending a day's profit as a score and fetching the server's table, one
// request at a time through the engine's HTTP client, polled each frame so nothing waits on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace util {
class HttpRequest;
}

struct VDAScoreRow {
  std::string name;
  std::string location;
  int32_t score = 0;
  int32_t position = 0;
  int32_t levelId = 0;
};

// Score modes: the game modes' numbers.
enum ScoreMode : int { kScoreNormal = 0, kScoreTimed = 1, kScoreTimeless = 2 };

// The reply of "get_score": tokens between '@' (runs of '@' count as one), five per row: position,
// name, location, score, level id. At most `count` rows are read; numbers stop at the 32-bit
// limits. False, with no rows, when "@@Error@@" stands anywhere in it.
bool ParseScoreReply(std::string_view reply, int count, std::vector<VDAScoreRow>& rows);

// The process-wide switch "UploadHighScore" of config.ini and the score server's address beside it
// ("HighScoreServer": a host, with ":port" when needed). Both are set by the application at start-up.
void SetUploadHighScore(bool on);
bool UploadHighScore();

// Whether a "HighScoreServer" value is an address the score requests can be built on: a host name or
// address ("[...]" for IPv6), then ":port" (1..65535) and a "/path" when needed. No scheme, user,
// query, fragment, blank or control byte: any of those would send the score elsewhere or nowhere.
bool IsScoreServerAddress(std::string_view server);

class VDAHighscore {
 public:
  static constexpr const char* kPage = "fenwold_scores.php";
  enum class Fetch { Idle, Running, Done, Failed };

  explicit VDAHighscore(util::HttpRequest* http = nullptr);
  virtual ~VDAHighscore();

  // The score server's host; empty sends nothing.
  void SetServer(const std::string& server) { server_ = server; }
  const std::string& Server() const { return server_; }

  // A request is running.
  bool IsBusy() const;
  // The island stands still while a request runs with uploads on.
  bool PausesIsland() const { return UploadHighScore() && IsBusy(); }

  // Starts "add_score" and returns at once; false when the score is dropped (a request runs, no
  // server is set, the request could not start).
  bool SubmitScore(int32_t score, int mode, int levelId);
  // Starts "get_score" for count rows; the caller polls FetchState each frame.
  bool FetchScores(int count, int mode);
  Fetch FetchState() const { return fetch_; }
  // The rows of a finished fetch (count rows, the unfilled ones empty with zero numbers).
  const std::vector<VDAScoreRow>& Rows() const { return rows_; }
  // Forgets a finished fetch's state and rows.
  void ResetFetch();

  // Once per frame with the frame time: moves the running request on and takes its result.
  void Update(float frameTime);

 private:
  bool Begin(const char* action);

  util::HttpRequest* http_;
  std::string server_;
  enum class Pending { None, Submit, Fetch } pending_ = Pending::None;
  int fetchCount_ = 0;
  Fetch fetch_ = Fetch::Idle;
  std::vector<VDAScoreRow> rows_;
};

VDAHighscore& GetHighscore();
void DestroyHighscore();
