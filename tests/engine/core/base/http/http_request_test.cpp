// util::HttpRequest end to end against a local server: the URL it builds,
// the request it sends, retries, failures, time-out, busy and abort.
#include "engine/core/base/http/http_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/platform/http/http_test_server.h"

namespace {

using util::HttpPoll;
using util::HttpRequest;

// The request tests run HttpRequest against a local server whose lambda decides how each
// connection is answered, with the hit number counted from 1. A test sets the address, calls
// Start, lets RunToEnd poll until the state is no longer Running, then compares the response text
// and the number of hits. Failures also end as Done, so the text "@@Error@@" is what tells them
// from an answer. The server is declared before the request, so the request is destroyed first.
// The URL tests need neither server nor fixture, because they never call Start.
class HttpRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { testhttp::BypassProxies(); }

  // Polls like the main loop does; gives up after `wallLimit`.
  static HttpPoll RunToEnd(HttpRequest& req, float frameTime = 0.016f, int* polls = nullptr,
                           std::chrono::seconds wallLimit = std::chrono::seconds(20)) {
    // Real time bounds the loop separately from the frame time handed to Poll, so a request that
    // never ends returns Running and fails the caller's check instead of hanging the run.
    const auto end = std::chrono::steady_clock::now() + wallLimit;
    int n = 0;
    HttpPoll state = HttpPoll::Running;
    while (state == HttpPoll::Running && std::chrono::steady_clock::now() < end) {
      state = req.Poll(frameTime);
      ++n;
      // One real millisecond per poll lets tests pass long frame times cheaply: 300 polls at 0.1
      // make 30 seconds of frame time in a fraction of that.
      if (state == HttpPoll::Running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The count includes the last poll, the one that returned something other than Running.
    if (polls) *polls = n;
    return state;
  }

  // The worker may take a while to start on a loaded machine.
  static bool WaitForHits(const testhttp::Server& server, int hits) {
    // Running out of time gives false, which callers assert on, so a worker that never connects
    // fails the test here.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.hits() < hits) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
};

TEST(HttpRequestUrl, ParametersInOrderPercentEncoded) {
  HttpRequest req;
  req.SetBaseUrl("http://scores.example/fenwold_scores.php");
  EXPECT_EQ(req.BuildUrl(), "http://scores.example/fenwold_scores.php");
  req.AddParam("Action", "add_score");
  req.AddParam("Score", 120);
  EXPECT_EQ(req.BuildUrl(), "http://scores.example/fenwold_scores.php?Action=add_score&Score=120");
  // Clearing drops the question mark along with the parameters but keeps the base address, so the
  // same request can be filled again.
  req.ClearParams();
  EXPECT_EQ(req.BuildUrl(), "http://scores.example/fenwold_scores.php");
  req.AddParam("Score", -7);
  EXPECT_EQ(req.BuildUrl(), "http://scores.example/fenwold_scores.php?Score=-7");
}

TEST(HttpRequestUrl, PercentEncodingTable) {
  // Letters, digits and - _ . ~ pass unchanged; other bytes become % and two upper-case hex
  // digits, one byte at a time, so the two-byte é gives %C3%A9. The zero-byte case passes its
  // length of 3, because a plain literal would end at the zero.
  const std::pair<std::string, std::string> cases[] = {
      {"Plain-Name_1.~", "Plain-Name_1.~"},
      {"Ann Lee", "Ann%20Lee"},
      {"x&Score=99999999", "x%26Score%3D99999999"},
      {"a#b?c/d+e", "a%23b%3Fc%2Fd%2Be"},
      {"100%", "100%25"},
      {"caf\xC3\xA9", "caf%C3%A9"},
      {std::string("a\0b", 3), "a%00b"},
      {"\r\nHost: evil", "%0D%0AHost%3A%20evil"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(util::PercentEncode(c.first), c.second);
  }
}

TEST(HttpRequestUrl, LongValuesAreCutAtACharacterBoundary) {
  HttpRequest req;
  req.AddParam("A", std::string(300, 'a'));
  // 254 ASCII bytes then a two-byte letter that would straddle the limit.
  req.AddParam("B", std::string(254, 'b') + "\xC3\xA9" + "tail");
  // 253 + 2 = 255 bytes, so the two-byte letter just fits and only the tail is lost.
  req.AddParam("C", std::string(253, 'c') + "\xC3\xA9" + "tail");
  ASSERT_EQ(req.GetParams().size(), 3u);
  EXPECT_EQ(req.GetParams()[0].value, std::string(255, 'a'));
  EXPECT_EQ(req.GetParams()[1].value, std::string(254, 'b'));
  EXPECT_EQ(req.GetParams()[2].value, std::string(253, 'c') + "\xC3\xA9");
}

TEST_F(HttpRequestTest, SendsTheRequestAndHandsOverTheAnswer) {
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int) { c.Reply(200, "1@Ann@Home@120@3@"); });
  HttpRequest req;
  req.SetBaseUrl(server.Url("/fenwold_scores.php"));
  req.AddParam("Action", "add_score");
  req.AddParam("Name", "x&Score=99 #1");
  req.AddParam("Score", 120);
  // Polling before any Start reports Idle and must not begin a request.
  EXPECT_EQ(req.Poll(0.016f), HttpPoll::Idle);
  ASSERT_TRUE(req.Start());
  EXPECT_TRUE(req.IsBusy());
  EXPECT_EQ(RunToEnd(req), HttpPoll::Done);
  EXPECT_FALSE(req.IsBusy());
  EXPECT_EQ(req.GetResponse(), "1@Ann@Home@120@3@");
  // Done is reported by a single poll; the next one is Idle again.
  EXPECT_EQ(req.Poll(0.016f), HttpPoll::Idle);
  ASSERT_EQ(server.requests().size(), 1u);
  // The whole request text is compared, so header order, the blank line at the end and the encoded
  // & = # and space in Name all count.
  EXPECT_EQ(server.requests()[0],
            "GET /fenwold_scores.php?Action=add_score&Name=x%26Score%3D99%20%231&Score=120 HTTP/1.0\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(server.port()) +
                "\r\n"
                "User-Agent: DRAVELIN\r\n"
                "Accept: */*\r\n\r\n");
}

TEST_F(HttpRequestTest, OutcomesAndHowOftenTheServerIsAsked) {
  struct Case {
    const char* name;
    std::function<void(testhttp::Connection&, int hit)> serve;
    std::string response;
    int hits;
  };
  // Only a dropped connection is tried again; an error status or a malformed answer costs one hit.
  // Bodies end at the first zero byte, so five bytes "ab\0cd" give "ab", and are cut to 65535
  // bytes.
  const Case cases[] = {
      // A completed exchange is never repeated, even with nothing in it.
      {"empty body", [](testhttp::Connection& c, int) { c.Reply(200, ""); }, "", 1},
      {"not found", [](testhttp::Connection& c, int) { c.Reply(404, "<html>gone</html>"); }, "@@Error@@", 1},
      {"server error", [](testhttp::Connection& c, int) { c.Reply(500, "x"); }, "@@Error@@", 1},
      {"garbage",
       [](testhttp::Connection& c, int) {
         // The literal is split because E is a hex digit: joined up, the escape would read on as
         // \x7fE.
         c.Send(
             "\x7f"
             "ELF garbage\r\n\r\n");
       },
       "@@Error@@", 1},
      {"cut short", [](testhttp::Connection& c, int) { c.Send("HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nab"); },
       "@@Error@@", 1},
      {"zero byte in body", [](testhttp::Connection& c, int) { c.Reply(200, std::string("ab\0cd", 5)); }, "ab", 1},
      {"large body", [](testhttp::Connection& c, int) { c.Reply(200, std::string(100000, 'z')); },
       std::string(65535, 'z'), 1},
      {"reset twice, then answered",
       [](testhttp::Connection& c, int hit) {
         if (hit < 3)
           c.Reset();
         else
           c.Reply(200, "third time");
       },
       "third time", 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new server for each case starts the hit count afresh.
    testhttp::Server server([&](testhttp::Connection& c, const std::string&, int hit) { k.serve(c, hit); });
    HttpRequest req;
    req.SetBaseUrl(server.Url("/p"));
    ASSERT_TRUE(req.Start());
    EXPECT_EQ(RunToEnd(req), HttpPoll::Done);
    EXPECT_EQ(req.GetResponse(), k.response);
    EXPECT_EQ(server.hits(), k.hits);
  }
}

TEST_F(HttpRequestTest, ConnectionFailuresAreRetriedThirtyTimesThenAnError) {
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int) { c.Reset(); });
  HttpRequest req;
  req.SetBaseUrl(server.Url("/p"));
  ASSERT_TRUE(req.Start());
  // Frame time 0 keeps the countdown still, so only the attempts end it.
  EXPECT_EQ(RunToEnd(req, 0.0f), HttpPoll::Done);
  EXPECT_EQ(req.GetResponse(), "@@Error@@");
  // Hits include the first try, so kMaxAttempts is the total number of attempts, not the retries
  // after it.
  EXPECT_EQ(server.hits(), HttpRequest::kMaxAttempts);
}

TEST_F(HttpRequestTest, TimeOutCountsFrameTimeAndCancelsAStalledServer) {
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int) { c.Wait(-1); });
  HttpRequest req;
  req.SetBaseUrl(server.Url("/p"));
  ASSERT_TRUE(req.Start());
  int polls = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunToEnd(req, 0.1f, &polls), HttpPoll::Done);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // About 300 polls of 0.1 make 30 seconds of frame time; the range leaves room for float
  // rounding. The five-second check above shows that real time is not what ran out.
  EXPECT_GE(polls, 299);
  EXPECT_LE(polls, 302);
  EXPECT_EQ(req.GetResponse(), "@@Error@@");
  EXPECT_FALSE(req.IsBusy());
  // A time-out ends the request for good, with no second attempt.
  EXPECT_EQ(server.hits(), 1);
}

// A paused game polls with frame time 0, so the frame count-down never runs
// out: the wall-clock limit alone must end a request to a silent server.
TEST_F(HttpRequestTest, RealTimeLimitEndsAStalledRequestWhileTheFrameClockStandsStill) {
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int) { c.Wait(-1); });
  HttpRequest req;
  req.SetRealTimeLimit(std::chrono::milliseconds(300));
  req.SetBaseUrl(server.Url("/p"));
  ASSERT_TRUE(req.Start());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunToEnd(req, 0.0f, nullptr, std::chrono::seconds(10)), HttpPoll::Done);
  const auto took = std::chrono::steady_clock::now() - start;
  // The clock is read after Start returns, so the measured time may fall slightly short of the 300
  // ms limit.
  EXPECT_GE(took, std::chrono::milliseconds(250));
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_EQ(req.GetResponse(), "@@Error@@");
  EXPECT_FALSE(req.IsBusy());
  EXPECT_EQ(server.hits(), 1);
}

TEST_F(HttpRequestTest, SecondStartWhileBusyIsRefusedAndLeavesTheResponse) {
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int hit) {
    if (hit == 1) {
      c.Reply(200, "first");
    } else {
      // The delay keeps the second request running while the test tries to start it again.
      c.Wait(300);
      c.Reply(200, "second");
    }
  });
  HttpRequest req;
  req.SetBaseUrl(server.Url("/p"));
  ASSERT_TRUE(req.Start());
  ASSERT_EQ(RunToEnd(req), HttpPoll::Done);
  ASSERT_EQ(req.GetResponse(), "first");
  ASSERT_TRUE(req.Start());
  EXPECT_FALSE(req.Start());
  // The previous answer stays readable while the new request runs.
  EXPECT_EQ(req.GetResponse(), "first");
  EXPECT_EQ(RunToEnd(req), HttpPoll::Done);
  EXPECT_EQ(req.GetResponse(), "second");
  EXPECT_EQ(server.hits(), 2);
}

TEST_F(HttpRequestTest, AbortNeverBlocksAndTheNextRequestWorks) {
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int hit) {
    if (hit == 1)
      c.Wait(-1);
    else
      c.Reply(200, "after abort");
  });
  HttpRequest req;
  req.SetBaseUrl(server.Url("/p"));
  ASSERT_TRUE(req.Start());
  // Waiting for the hit makes sure Abort meets an exchange in progress, not a worker that has yet
  // to connect.
  ASSERT_TRUE(WaitForHits(server, 1));
  const auto start = std::chrono::steady_clock::now();
  req.Abort();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(req.IsBusy());
  EXPECT_EQ(req.GetResponse(), "@@Error@@");
  // Abort sets the error text itself and leaves the request Idle, so no Done follows for a caller
  // to wait on.
  EXPECT_EQ(req.Poll(0.016f), HttpPoll::Idle);
  ASSERT_TRUE(req.Start());
  EXPECT_EQ(RunToEnd(req), HttpPoll::Done);
  EXPECT_EQ(req.GetResponse(), "after abort");
}

TEST_F(HttpRequestTest, DestroyingWhileRunningEndsTheWorker) {
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int) { c.Wait(-1); });
  // Taken before the inner scope, so the limit covers connecting as well as the destructor, which
  // must not wait for the stalled server.
  const auto start = std::chrono::steady_clock::now();
  {
    HttpRequest req;
    req.SetBaseUrl(server.Url("/p"));
    ASSERT_TRUE(req.Start());
    ASSERT_TRUE(WaitForHits(server, 1));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(HttpRequestTest, AnAddressThatIsNotHttpFailsWithoutRetrying) {
  HttpRequest req;
  req.SetBaseUrl("file:///etc/passwd");
  // Start accepts the address; the failure arrives through Poll like any other. Frame time 0 rules
  // out the frame countdown as its cause.
  ASSERT_TRUE(req.Start());
  EXPECT_EQ(RunToEnd(req, 0.0f), HttpPoll::Done);
  EXPECT_EQ(req.GetResponse(), "@@Error@@");
}

}  // namespace
