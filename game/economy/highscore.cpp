// The score client: its requests in the server's field order and the parser of its table.
#include "game/economy/highscore.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/http/http_request.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/core/base/util/crc32.h"
#include "game/shell/play_time.h"

namespace {

// Sends score requests over HTTP and reads the score table that comes back. SubmitScore and
// FetchScores both go through Begin, which refuses while a request is running or no server is set,
// then add their fields and start the transfer. Update has to be called repeatedly until the reply
// is in; it then frees the client for the next request and, for a fetch, fills the rows through
// ParseScoreReply. One shared client is created on first use and lives until DestroyHighscore.
bool g_upload = false;
std::unique_ptr<VDAHighscore> g_highscore;

// Leading blanks, a sign and digits; anything else ends the number, no digits read 0. Past the
// 32-bit range the number stops at the limit.
int32_t ReadInt(const std::string& token) {
  size_t i = 0;
  while (i < token.size() && (token[i] == ' ' || token[i] == '\t')) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int64_t value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = value * 10 + (token[i] - '0');
    // The cap is one past INT32_MAX so that -2147483648 can still be formed, and applying it after
    // each digit keeps the 64-bit value from overflowing on long input.
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// The check values go as signed decimals of the unsigned CRC.
int32_t Checksum(const std::string& text) {
  // The upper half of the unsigned range turns negative: 4294967295 is sent as -1.
  return static_cast<int32_t>(num::Crc32::Instance().OfString(text, false));
}

}  // namespace

// Fields are separated by one or more '@' and come five to a row: "1@abc@xyz@500@3" gives position
// 1, name abc, location xyz, score 500 and levelId 3. An error mark anywhere in the reply fails it
// and leaves rows empty.
bool ParseScoreReply(std::string_view reply, int count, std::vector<VDAScoreRow>& rows) {
  rows.clear();
  if (reply.find("@@Error@@") != std::string_view::npos) return false;
  if (count <= 0) return true;
  rows.resize(static_cast<size_t>(count));
  size_t pos = 0;
  auto next = [&](std::string& out) {
    while (pos < reply.size() && reply[pos] == '@') ++pos;
    if (pos >= reply.size()) return false;
    // Without a closing '@' the find gives npos, and the minimum turns that into the end of the
    // reply, so the last field needs no separator.
    const size_t end = std::min(reply.find('@', pos), reply.size());
    out.assign(reply.substr(pos, end - pos));
    pos = end;
    return true;
  };
  std::string token;
  for (VDAScoreRow& row : rows) {
    // A short reply is not a failure: rows has count entries in any case, and those not reached
    // keep their default values.
    if (!next(token)) break;
    row.position = ReadInt(token);
    if (!next(token)) break;
    row.name = token;
    if (!next(token)) break;
    row.location = token;
    if (!next(token)) break;
    row.score = ReadInt(token);
    if (!next(token)) break;
    row.levelId = ReadInt(token);
  }
  return true;
}

// Accepts a host or a bracketed address, then an optional port and an optional path, as in
// "[::1]:8080/scores". Only the form is checked; nothing is looked up.
bool IsScoreServerAddress(std::string_view server) {
  size_t i = 0;
  if (!server.empty() && server[0] == '[') {
    const size_t close = server.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (size_t k = 1; k < close; ++k) {
      const char c = server[k];
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    i = close + 1;
  } else {
    // Bytes past ASCII are let through for international names, which the HTTP library converts.
    const auto hostByte = [](unsigned char c) {
      return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c >= 0x80;
    };
    while (i < server.size() && hostByte(static_cast<unsigned char>(server[i]))) ++i;
    if (i == 0) return false;
  }
  if (i < server.size() && server[i] == ':') {
    const size_t start = ++i;
    long port = 0;
    // At most five digits are read, which keeps port small. A sixth digit is left over and fails
    // the test for '/' below.
    while (i < server.size() && std::isdigit(static_cast<unsigned char>(server[i])) && i - start < 5)
      port = port * 10 + (server[i++] - '0');
    if (i == start || port < 1 || port > 65535) return false;
  }
  if (i == server.size()) return true;
  if (server[i] != '/') return false;
  for (; i < server.size(); ++i) {
    const auto c = static_cast<unsigned char>(server[i]);
    // Begin appends the page name to this text, so a '?' or '#' here would turn the page into part
    // of a query or fragment.
    if (c <= 0x20 || c == 0x7F || c == '?' || c == '#' || c == '\\') return false;
  }
  return true;
}

void SetUploadHighScore(bool on) { g_upload = on; }
bool UploadHighScore() { return g_upload; }

VDAHighscore::VDAHighscore(util::HttpRequest* http) : http_(http ? http : &util::HttpRequest::Instance()) {}

VDAHighscore::~VDAHighscore() {
  // The HTTP object may be shared, so it is aborted only when this client has a request of its own
  // under way.
  if (pending_ != Pending::None) http_->Abort();
}

// Another user of the same HTTP object also makes this client busy, since a new request would
// replace the parameters of the running one.
bool VDAHighscore::IsBusy() const { return pending_ != Pending::None || http_->IsBusy(); }

bool VDAHighscore::Begin(const char* action) {
  if (IsBusy()) return false;
  if (server_.empty()) {
    LOG_WARNING("No score server is set (HighScoreServer in config.ini); nothing sent");
    return false;
  }
  // Parameters left from the previous request must go first; Action then leads the list and the
  // callers add theirs behind it.
  http_->ClearParams();
  http_->SetBaseUrl("http://" + server_ + "/" + kPage);
  http_->AddParam("Action", action);
  return true;
}

bool VDAHighscore::SubmitScore(int32_t score, int mode, int levelId) {
  const GameRMS* store = GameRMS::GetScriptInstance();
  // Without a store the request still goes out, with empty texts and a play time of 0.
  const std::string name = store ? store->GetName() : std::string();
  const std::string location = store ? store->GetLocation() : std::string();
  if (!Begin("add_score")) return false;
  http_->AddParam("Name", name);
  http_->AddParam("Location", location);
  http_->AddParam("Mode", mode);
  http_->AddParam("LevelID", levelId);
  http_->AddParam("Score", score);
  http_->AddParam("PTime", store ? store->GetInt(kPlayTimeValue) : 0);
  http_->AddParam("ChecksumA", Checksum(name));
  http_->AddParam("ChecksumB", Checksum(location));
  http_->AddParam("PID", 0);
  if (!http_->Start()) return false;
  // Set only after a successful start, so a failed one does not leave the client busy with nothing
  // to wait for.
  pending_ = Pending::Submit;
  return true;
}

bool VDAHighscore::FetchScores(int count, int mode) {
  const GameRMS* store = GameRMS::GetScriptInstance();
  const std::string name = store ? store->GetName() : std::string();
  const std::string location = store ? store->GetLocation() : std::string();
  if (!Begin("get_score")) return false;
  http_->AddParam("Mode", mode);
  // A fetch identifies the player by the two check values alone; the name and location themselves
  // are not sent.
  http_->AddParam("ChecksumA", Checksum(name));
  http_->AddParam("ChecksumB", Checksum(location));
  http_->AddParam("Count", count);
  if (!http_->Start()) return false;
  pending_ = Pending::Fetch;
  // The count is kept because the reply is parsed later, in Update. All of this state changes only
  // after the start succeeded, so a refused fetch leaves the previous table in place.
  fetchCount_ = count;
  fetch_ = Fetch::Running;
  rows_.clear();
  return true;
}

void VDAHighscore::ResetFetch() {
  // A running fetch keeps its state because Update will still write its result.
  if (fetch_ == Fetch::Running) return;
  fetch_ = Fetch::Idle;
  rows_.clear();
}

void VDAHighscore::Update(float frameTime) {
  if (pending_ == Pending::None) return;
  if (http_->Poll(frameTime) != util::HttpPoll::Done) return;
  const Pending was = pending_;
  pending_ = Pending::None;
  const std::string& reply = http_->GetResponse();
  const bool error = reply.find(util::HttpRequest::kError) != std::string::npos;
  // The reply is the server's text: its line breaks and control bytes are escaped so that it stays
  // one line of the log and cannot pass for lines of the game's own.
  if (error) LOG_ERROR("Score server: " << util::EscapeForScript(reply.substr(0, 200)));
  if (was == Pending::Fetch) {
    // A submission's reply never reaches this point, so it leaves the table alone. On an error the
    // parser is skipped, and the rows stay empty as FetchScores left them.
    fetch_ = !error && ParseScoreReply(reply, fetchCount_, rows_) ? Fetch::Done : Fetch::Failed;
  }
}

VDAHighscore& GetHighscore() {
  if (!g_highscore) g_highscore = std::make_unique<VDAHighscore>();
  return *g_highscore;
}

// Destroying the client aborts its pending request and ends the references GetHighscore gave out;
// the next GetHighscore creates a new one.
void DestroyHighscore() { g_highscore.reset(); }
