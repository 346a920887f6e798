// Fuzz target: any bytes as a server's whole answer to the engine's HTTP GET, served from
// 127.0.0.1; the reply is judged without a crash, and an ok reply keeps its limits.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/core/base/http/http_client.h"
#include "tests/platform/http/http_test_server.h"

namespace {

std::mutex g_mutex;
std::string g_answer;

testhttp::Server& TheServer() {
  static testhttp::Server* server = [] {
    testhttp::BypassProxies();
    return new testhttp::Server([](testhttp::Connection& c, const std::string&, int) {
      std::string answer;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        answer = g_answer;
      }
      c.Send(answer);
    }, /*keepRequests=*/false);
  }();
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testhttp::Server& server = TheServer();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answer.assign(reinterpret_cast<const char*>(data), size);
  }
  // A client of its own each run, as each request of the engine has: the engine tries a client
  // again only when no answer came.
  util::HttpClient client;
  const std::atomic<bool> cancel{false};
  const util::HttpReply reply = client.Get(server.Url("/score?name=fuzz"), cancel, 3000);
  if (reply.ok && (!reply.answered || reply.status < 200 || reply.status > 299 ||
                   reply.body.size() > util::HttpClient::kMaxBody || reply.body.find('\0') != std::string::npos))
    std::abort();
  return 0;
}
