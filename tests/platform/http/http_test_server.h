// A tiny HTTP server on 127.0.0.1 for tests: records each request and lets
// the test script the answer, including slow, stalled and reset replies.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testhttp {

class Server;

// One accepted connection, handed to the test's handler.
class Connection {
 public:
  Connection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}

  void Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  // A complete HTTP/1.0 answer with a Content-Length.
  void Reply(int status, const std::string& body, const char* reason = "X") {
    Send("HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body);
  }

  // Closes with RST instead of FIN.
  void Reset() {
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    ::close(fd_);
    fd_ = -1;
  }

  // Waits until the peer goes away or the server stops, or `ms` pass
  // (negative: no limit but those two). False when the wait was cut short.
  bool Wait(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int slice = 50;
      if (ms >= 0) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) return true;
        slice = static_cast<int>(left < 50 ? left : 50);
      }
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      int r = ::poll(fds, 2, slice);
      if (r < 0) return false;
      if (fds[1].revents) return false;
      if (fds[0].revents) {
        char c[256];
        if (::recv(fd_, c, sizeof(c), MSG_DONTWAIT) <= 0) return false;
      }
    }
  }

  int fd() const { return fd_; }
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
  int stopFd_;
};

class Server {
 public:
  using Handler = std::function<void(Connection&, const std::string& request, int hit)>;

  // keepRequests false: requests() stays empty, so a long-lived server (a fuzz target's) holds
  // no more memory after each request than before it.
  explicit Server(Handler handler, bool keepRequests = true)
      : handler_(std::move(handler)), keepRequests_(keepRequests) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listen_, 16) != 0 ||
        ::pipe(stop_) != 0) {
      throw std::runtime_error("test server cannot listen");
    }
    socklen_t len = sizeof(addr);
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
  }

  ~Server() { Stop(); }

  void Stop() {
    if (!thread_.joinable()) return;
    char c = 1;
    (void)!::write(stop_[1], &c, 1);
    thread_.join();
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }

  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int hits() const { return hits_.load(); }
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Run() {
    for (;;) {
      pollfd fds[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) return;
      if (fds[1].revents) return;
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      Connection conn(fd, stop_[0]);
      std::string request;
      if (!ReadRequest(conn, request)) continue;
      int hit = ++hits_;
      if (keepRequests_) {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
      }
      handler_(conn, request, hit);
    }
  }

  // Reads up to the blank line that ends the head (GET has no body).
  bool ReadRequest(Connection& conn, std::string& out) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.find("\r\n\r\n") == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || out.size() > 65536) return false;
      pollfd fds[2] = {{conn.fd(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, 50) < 0 || fds[1].revents) return false;
      if (!fds[0].revents) continue;
      char buf[4096];
      ssize_t n = ::recv(conn.fd(), buf, sizeof(buf), 0);
      if (n <= 0) return false;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  Handler handler_;
  bool keepRequests_;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> hits_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

// Keeps libcurl off any proxy the environment names, for 127.0.0.1.
inline void BypassProxies() { ::setenv("NO_PROXY", "127.0.0.1,localhost", 1); }

}  // namespace testhttp
