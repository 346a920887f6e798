// platform::http::Transfer against a local server: request form, answers of
// every shape, caps, resets and prompt cancellation.
#include "platform/http/http_transfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/platform/http/http_test_server.h"

namespace {

using platform::http::Transfer;
using platform::http::TransferRequest;
using platform::http::TransferResult;

// Runs transfers against a scripted server on the loopback address and checks the fields of each
// result. MakeRequest fills in a request, Fetch runs it on a fresh Transfer with a cancel flag
// that stays false, and the handler given to each server decides which bytes come back. Handlers
// run on the server's thread, while the result is checked on the test's thread once Get has
// returned. The cancellation test goes around Fetch because it has to hold the flag and the handle
// itself.
TransferRequest MakeRequest(const std::string& url) {
  TransferRequest r;
  r.url = url;
  r.userAgent = "DRAVELIN";
  r.headers = {"Accept: */*"};
  r.maxBody = 65535;
  return r;
}

TransferResult Fetch(const TransferRequest& request) {
  std::atomic<bool> cancel{false};
  Transfer transfer;
  return transfer.Get(request, cancel);
}

class TransferTest : public ::testing::Test {
 protected:
  // Runs before each test body, so the environment is set before that test creates a Transfer.
  void SetUp() override { testhttp::BypassProxies(); }
};

TEST_F(TransferTest, SendsHttp10GetWithAgentAndAcceptOnly) {
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int) { c.Reply(200, "ok"); });
  TransferResult r = Fetch(MakeRequest(server.Url("/fenwold_scores.php?Action=x")));
  ASSERT_TRUE(r.answered) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "ok");
  EXPECT_TRUE(r.error.empty());
  // The server records a request before it calls the handler, so the list is complete by the time
  // the answer has arrived.
  ASSERT_EQ(server.requests().size(), 1u);
  // The whole head is compared, so an additional header or a different order fails too.
  EXPECT_EQ(server.requests()[0],
            "GET /fenwold_scores.php?Action=x HTTP/1.0\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(server.port()) +
                "\r\n"
                "User-Agent: DRAVELIN\r\n"
                "Accept: */*\r\n\r\n");
}

TEST_F(TransferTest, AnswersOfEveryShape) {
  struct Case {
    const char* name;
    std::function<void(testhttp::Connection&)> serve;
    bool answered;
    long status;
    bool truncated;
    std::size_t bodySize;
    bool clean;  // no error text
  };
  // 34465 bytes more than the cap of 65535. One handler captures it by reference, so it has to
  // outlive the table.
  const std::string big(100000, 'x');
  // `truncated` speaks of the cap alone: a capped body sets it and leaves no error text, while 3
  // bytes out of an announced 50 leave it false and do give an error. Both still count as answered
  // with status 200.
  const Case cases[] = {
      {"empty body", [](testhttp::Connection& c) { c.Reply(200, ""); }, true, 200, false, 0, true},
      {"not found", [](testhttp::Connection& c) { c.Reply(404, "<html>no</html>"); }, true, 404, false, 15, true},
      {"server error", [](testhttp::Connection& c) { c.Reply(500, "oops"); }, true, 500, false, 4, true},
      {"body over the cap", [&](testhttp::Connection& c) { c.Reply(200, big); }, true, 200, true, 65535, true},
      {"body exactly at the cap", [](testhttp::Connection& c) { c.Reply(200, std::string(65535, 'y')); }, true, 200,
       false, 65535, true},
      {"no length, closed at end", [](testhttp::Connection& c) { c.Send("HTTP/1.0 200 OK\r\n\r\nabc"); }, true, 200,
       false, 3, true},
      {"shorter than announced",
       [](testhttp::Connection& c) { c.Send("HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nabc"); }, true, 200, false, 3,
       false},
      {"reset before any answer", [](testhttp::Connection& c) { c.Reset(); }, false, 0, false, 0, false},
      {"closed before any answer", [](testhttp::Connection&) {}, false, 0, false, 0, false},
      {"garbage instead of HTTP",
       [](testhttp::Connection& c) { c.Send(std::string("\x01\x02garbage\0\xff\r\n\r\n", 15)); }, false, 0, false, 0,
       false},
      {"reset mid-body",
       [](testhttp::Connection& c) {
         c.Send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc");
         // Gives the client time to read the head and "abc". A reset sent at once could discard
         // bytes not yet read, and the body size of 3 would not hold.
         c.Wait(50);
         c.Reset();
       },
       true, 200, false, 3, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testhttp::Server server([&](testhttp::Connection& c, const std::string&, int) { k.serve(c); });
    TransferResult r = Fetch(MakeRequest(server.Url("/p")));
    EXPECT_EQ(r.answered, k.answered) << r.error;
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.truncated, k.truncated);
    EXPECT_EQ(r.body.size(), k.bodySize);
    EXPECT_EQ(r.error.empty(), k.clean) << r.error;
    EXPECT_FALSE(r.cancelled);
  }
}

TEST_F(TransferTest, OnlyConnectionFailuresAreRetryable) {
  {
    testhttp::Server server([](testhttp::Connection& c, const std::string&, int) { c.Reset(); });
    // The connection drops before any answer byte, which may be retried. The next two servers do
    // send something, garbage or a 503, and that must not be.
    EXPECT_TRUE(Fetch(MakeRequest(server.Url("/p"))).retryable);
  }
  {
    testhttp::Server server(
        [](testhttp::Connection& c, const std::string&, int) { c.Send("not http at all\r\n\r\n"); });
    EXPECT_FALSE(Fetch(MakeRequest(server.Url("/p"))).retryable);
  }
  {
    testhttp::Server server([](testhttp::Connection& c, const std::string&, int) { c.Reply(503, ""); });
    EXPECT_FALSE(Fetch(MakeRequest(server.Url("/p"))).retryable);
  }
  // A port nobody listens on: take one from a server that has gone.
  std::string closedUrl;
  {
    testhttp::Server server([](testhttp::Connection&, const std::string&, int) {});
    // The URL is copied out because the server stops at the end of this block and closes its
    // listening socket.
    closedUrl = server.Url("/p");
  }
  TransferResult refused = Fetch(MakeRequest(closedUrl));
  EXPECT_FALSE(refused.answered);
  EXPECT_TRUE(refused.retryable) << refused.error;
}

// Breaks the answer inside the head and then sends the body byte by byte, with pauses of up to 30
// + 6 * 20 = 150 ms in all.
TEST_F(TransferTest, SlowDripArrivesWhole) {
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int) {
    c.Send("HTTP/1.0 200 OK\r\n");
    c.Wait(30);
    c.Send("Content-Length: 6\r\n\r\n");
    for (char ch : std::string("abcdef")) {
      c.Wait(20);
      c.Send(std::string(1, ch));
    }
  });
  TransferResult r = Fetch(MakeRequest(server.Url("/p")));
  EXPECT_EQ(r.body, "abcdef");
  EXPECT_TRUE(r.error.empty()) << r.error;
}

TEST_F(TransferTest, CancelEndsAStalledTransferPromptly) {
  testhttp::Server server([](testhttp::Connection& c, const std::string&, int) {
    c.Send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nab");
    // Holds the connection open with 8 of the 10 bytes unsent. Returning here would close it, and
    // the transfer would end by itself instead of by the flag.
    c.Wait(-1);
  });
  std::atomic<bool> cancel{false};
  Transfer transfer;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  TransferResult r = transfer.Get(MakeRequest(server.Url("/p")), cancel);
  const auto took = std::chrono::steady_clock::now() - start;
  // Joined before the flag is cleared below, so the thread cannot set it again during the second
  // transfer.
  canceller.join();
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.retryable);
  EXPECT_LT(took, std::chrono::seconds(2));
  // The handle is reusable after a cancelled transfer.
  cancel = false;
  testhttp::Server other([](testhttp::Connection& c, const std::string&, int) { c.Reply(200, "again"); });
  EXPECT_EQ(transfer.Get(MakeRequest(other.Url("/p")), cancel).body, "again");
}

// The last two entries have no scheme at all and must be refused as well, not taken for http.
TEST_F(TransferTest, RefusesSchemesOtherThanHttp) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "", "127.0.0.1/x"}) {
    SCOPED_TRACE(url);
    TransferResult r = Fetch(MakeRequest(url));
    EXPECT_FALSE(r.answered);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
  }
}

}  // namespace
