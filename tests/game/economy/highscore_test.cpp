// The online score client against a loopback server: the exact query of both requests, a busy
// client, stalls, server errors, and the parser of the table's reply.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "engine/core/base/http/http_request.h"
#include "tests/game/economy/progress_fixture.h"
#include "tests/platform/http/http_test_server.h"

namespace {

// CRC-32 as the score server checks it: reflected 0xEDB88320, start 0xFFFFFFFF, no final inversion,
// over the raw bytes; sent as a signed decimal.
std::string ServerChecksum(const std::string& text) {
  uint32_t crc = 0xFFFFFFFFu;
  // The bytes are taken as unsigned; a signed char above 127 would spread its sign into the upper
  // bits and change the result.
  for (unsigned char c : text) {
    crc ^= c;
    // The subtraction turns the lowest bit into a mask of all ones or all zeros, so the polynomial
    // is applied only when that bit was set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // An empty text leaves the start value as it is, which reads as -1 when signed.
  return std::to_string(static_cast<int32_t>(crc));
}

TEST(ScoreServerAddress, HostsWithPortAndPathAreTakenAnythingElseIsNot) {
  struct Row {
    // A std::string and not a char pointer, because one row carries a zero byte in the middle that
    // has to reach the check.
    std::string server;
    bool taken;
  };
  // Ports run from 1 to 65535, and an IPv6 address needs its brackets. The literal with the umlaut
  // is split because the 'c' after \xbc would otherwise be read as another hex digit.
  const Row rows[] = {
      {"scores.example.org", true},
      {"127.0.0.1:8080", true},
      {"[::1]:8080", true},
      {"[2001:db8::1]", true},
      {"my_host-2.example.org:1/games/scores", true},
      {"b\xc3\xbc"
       "cher.example:65535",
       true},
      {"", false},
      {"http://scores.example.org", false},
      {"scores.example.org:0", false},
      {"scores.example.org:65536", false},
      {"scores.example.org:123456", false},
      {"scores.example.org:", false},
      {"scores.example.org:-5", false},
      {"scores.example.org:8o", false},
      {"[::1]:x", false},
      {"[::1", false},
      {"[]:80", false},
      {"[::1]x", false},
      {"user:pw@scores.example.org", false},
      {" scores.example.org", false},
      {"scores.example.org ", false},
      {"scores.example.org/a b", false},
      {"scores.example.org/?x=1", false},
      {"scores.example.org#x", false},
      {"scores.example.org\\x", false},
      {std::string("scores\0.example.org", 20), false},
      {"scores.example.org\n", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsScoreServerAddress(r.server), r.taken) << r.server;
}

TEST(ScoreReply, ParserTable) {
  struct Row {
    const char* name;
    std::string reply;
    // Rows asked for. A successful parse returns exactly this many, blank where the reply ran out,
    // and ignores whatever follows them.
    int count;
    bool ok;
    std::vector<VDAScoreRow> rows;
  };
  // The reply gives position, name, location, score and level, while the expected rows list name,
  // location, score, position and level. Numbers skip leading blanks, stop at the first odd
  // character ("  -3x" is -3), read 0 without digits and clamp at the limits of int.
  const std::vector<Row> rows = {
      {"two rows", "1@Ann@Harbour@500@2@2@Bo@Cove@300@1@", 3, true,
       {{"Ann", "Harbour", 500, 1, 2}, {"Bo", "Cove", 300, 2, 1}, {}}},
      {"leading and doubled separators", "@@1@@Ann@Harbour@@500@2", 1, true, {{"Ann", "Harbour", 500, 1, 2}}},
      {"error anywhere", "1@Ann@Harbour@500@2@@Error@@", 3, false, {}},
      {"error alone", "@@Error@@", 1, false, {}},
      {"stops at the rows asked for", "1@a@b@1@1@2@c@d@2@2@3@e@f@3@3", 2, true,
       {{"a", "b", 1, 1, 1}, {"c", "d", 2, 2, 2}}},
      {"numbers clamp and stop at junk", "99999999999@n@l@-99999999999@  -3x", 1, true,
       {{"n", "l", INT_MIN, INT_MAX, -3}}},
      {"no number reads 0", "+-1@n@l@abc@+7", 1, true, {{"n", "l", 0, 0, 7}}},
      {"missing tokens stay empty", "4@only", 2, true, {{"only", "", 0, 4, 0}, {}}},
      {"empty reply", "", 2, true, {{}, {}}},
      {"no rows asked", "1@a@b@1@1", 0, true, {}},
      {"utf-8 and odd text kept", "1@%PARAM% \xC3\xBC@GOALS_LEVEL_1@5@1", 1, true,
       {{"%PARAM% \xC3\xBC", "GOALS_LEVEL_1", 5, 1, 1}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Starts with seven rows, so the test shows that old content is removed, on an error as well.
    std::vector<VDAScoreRow> got(7);
    EXPECT_EQ(ParseScoreReply(r.reply, r.count, got), r.ok);
    // Fatal, since the loop below uses the same index on both lists.
    ASSERT_EQ(got.size(), r.rows.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].position, r.rows[i].position) << i;
      EXPECT_EQ(got[i].name, r.rows[i].name) << i;
      EXPECT_EQ(got[i].location, r.rows[i].location) << i;
      EXPECT_EQ(got[i].score, r.rows[i].score) << i;
      EXPECT_EQ(got[i].levelId, r.rows[i].levelId) << i;
    }
  }
}

class HighscoreTest : public progress_test::ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // Keeps the requests to the loopback server from being sent through a proxy set on the
    // machine.
    testhttp::BypassProxies();
  }
  // Frames of the game until the client is done, at most a few seconds.
  void RunFrames(VDAHighscore& scores) {
    // The deadline keeps a request that never ends from hanging the test; the checks after the
    // loop then report it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (scores.IsBusy() && std::chrono::steady_clock::now() < end) {
      scores.Update(0.016f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static std::string RequestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

  // Shared by the clients a test creates. Those are locals of the test body, so they are gone
  // before this member is.
  util::HttpRequest http_;
};

TEST_F(HighscoreTest, SubmitSendsTheExactQueryAndReturnsAtOnce) {
  // Holds characters that would break a query if sent as they are, among them a space, '&', '='
  // and '%', and a letter of two UTF-8 bytes.
  const std::string name = "A n&=#%+@\xC3\xBC";
  const std::string location = "Line\nTwo";
  store().AddProfile(name, "english", location);
  store().SetProfile(1);
  ASSERT_EQ(store().GetName(), name);
  // This stored value is the one expected back as PTime=77 in the query.
  store().SetInt(34, 77);
  // Atomic because the test sets it while the server's handler waits on it.
  std::atomic<bool> release{false};
  // The reply is held back until release is set, so the client is certain to be busy during the
  // checks below.
  testhttp::Server server([&](testhttp::Connection& c, const std::string&, int) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    c.Reply(200, "OK");
  });
  VDAHighscore scores(&http_);
  scores.SetServer("127.0.0.1:" + std::to_string(server.port()));
  SetUploadHighScore(true);
  ASSERT_TRUE(scores.SubmitScore(150, kScoreTimed, 2));
  EXPECT_TRUE(scores.IsBusy());
  EXPECT_TRUE(scores.PausesIsland());
  EXPECT_FALSE(scores.SubmitScore(999, kScoreTimed, 2)) << "one request at a time";
  EXPECT_FALSE(scores.FetchScores(5, kScoreTimed));
  // Changes the answer of PausesIsland at once, although the request is still running.
  SetUploadHighScore(false);
  EXPECT_FALSE(scores.PausesIsland()) << "only with uploads on";
  // Must come before RunFrames, or the client would wait for a reply that the server is holding
  // back.
  release = true;
  RunFrames(scores);
  EXPECT_FALSE(scores.IsBusy());
  // One request in all, so the submit and the fetch refused above did not wait in a queue to be
  // sent later.
  ASSERT_EQ(server.requests().size(), 1u);
  // The texts are percent-encoded byte by byte, but both check values are taken over the raw text
  // before encoding.
  EXPECT_EQ(RequestLine(server.requests()[0]),
            "GET /fenwold_scores.php?Action=add_score&Name=A%20n%26%3D%23%25%2B%40%C3%BC&Location=Line%0ATwo"
            "&Mode=1&LevelID=2&Score=150&PTime=77&ChecksumA=" +
                ServerChecksum(name) + "&ChecksumB=" + ServerChecksum(location) + "&PID=0 HTTP/1.0");
}

TEST_F(HighscoreTest, FetchIsPolledToItsRowsOrItsFailure) {
  struct Case {
    const char* name;
    std::function<void(testhttp::Connection&)> serve;
    VDAHighscore::Fetch state;
    // Four rows are asked for and the reply holds two, so a success is padded to 4; a failure
    // leaves none.
    int rows;
  };
  // The 500 reply carries a valid table, which must still count as a failure. The stall waits 3000
  // ms against a limit of 400 ms.
  const std::vector<Case> cases = {
      {"rows", [](testhttp::Connection& c) { c.Reply(200, "1@Ann@Harbour@500@2@2@Bo@Cove@300@1"); },
       VDAHighscore::Fetch::Done, 4},
      {"error reply", [](testhttp::Connection& c) { c.Reply(200, "@@Error@@"); }, VDAHighscore::Fetch::Failed, 0},
      {"server error", [](testhttp::Connection& c) { c.Reply(500, "1@Ann@Harbour@500@2"); },
       VDAHighscore::Fetch::Failed, 0},
      {"stall", [](testhttp::Connection& c) { c.Wait(3000); }, VDAHighscore::Fetch::Failed, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testhttp::Server server([&](testhttp::Connection& c, const std::string&, int) { k.serve(c); });
    // Set before the fetch starts and measured in real time, so the game time that RunFrames
    // passes to Update does not use it up.
    http_.SetRealTimeLimit(std::chrono::milliseconds(400));
    VDAHighscore scores(&http_);
    scores.SetServer("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_TRUE(scores.FetchScores(4, kScoreTimeless));
    EXPECT_EQ(scores.FetchState(), VDAHighscore::Fetch::Running);
    RunFrames(scores);
    EXPECT_EQ(scores.FetchState(), k.state);
    EXPECT_EQ(static_cast<int>(scores.Rows().size()), k.rows);
    if (k.state == VDAHighscore::Fetch::Done) {
      EXPECT_EQ(scores.Rows()[1].name, "Bo");
      // The fourth row was not in the reply and has to read as blank.
      EXPECT_EQ(scores.Rows()[3].score, 0);
    }
    EXPECT_EQ(RequestLine(server.requests().at(0)),
              "GET /fenwold_scores.php?Action=get_score&Mode=2&ChecksumA=" + ServerChecksum("Ann") +
                  "&ChecksumB=" + ServerChecksum("Harbour") + "&Count=4 HTTP/1.0");
    scores.ResetFetch();
    EXPECT_EQ(scores.FetchState(), VDAHighscore::Fetch::Idle);
    // Ends the server while the case its handler refers to is still in scope.
    server.Stop();
  }
}

TEST_F(HighscoreTest, WithoutAServerNothingIsSent) {
  VDAHighscore scores(&http_);
  EXPECT_FALSE(scores.SubmitScore(10, kScoreNormal, 1));
  EXPECT_FALSE(scores.FetchScores(3, kScoreNormal));
  EXPECT_FALSE(scores.IsBusy());
  // One message for each refused call, the submit and the fetch.
  EXPECT_EQ(log().Count("No score server"), 2);
  // Takes the profile away, so the request below has no name, location or play value to send.
  GameRMS::SetScriptInstance(nullptr);
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int) { c.Reply(200, "OK"); });
  scores.SetServer("127.0.0.1:" + std::to_string(server.port()));
  ASSERT_TRUE(scores.SubmitScore(10, kScoreNormal, 0));
  RunFrames(scores);
  // The check value of an empty text is the untouched start value, sent as -1.
  EXPECT_NE(server.requests().at(0).find("Name=&Location=&Mode=0&LevelID=0&Score=10&PTime=0&ChecksumA=-1&ChecksumB=-1"),
            std::string::npos)
      << "no profile: empty texts, check values of nothing";
}

}  // namespace
