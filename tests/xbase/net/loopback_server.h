// A small HTTP server on 127.0.0.1 for tests of the HTTP client: a thread
// that takes one connection at a time, reads one request and writes what the
// test's handler answers. An empty answer means "never answer": the
// connection is held open until the server stops. Every wait is bounded, and
// the destructor stops the thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace xb::net::testing {

// A whole answer: status line, Content-Length, the extra header lines (each
// ending in CR LF) and the body.
inline std::string http_answer(int status, std::string_view reason, std::string_view body,
                               std::string_view headers = {}) {
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + std::string(headers) +
         "\r\n" + std::string(body);
}

class LoopbackServer {
 public:
  // The handler gets the request (head and body) and returns the answer.
  using Handler = std::function<std::string(const std::string& request)>;

  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 8);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(path); }

  // A port on 127.0.0.1 where nothing listens.
  static int closed_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
  }

 private:
  bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }

  void serve() {
    while (!stop_) {
      if (!readable(listener_, 20)) continue;
      const int c = ::accept(listener_, nullptr, nullptr);
      if (c < 0) continue;
      const std::string request = read_request(c);
      if (!request.empty()) {
        const std::string answer = handler_(request);
        if (answer.empty()) {
          while (!stop_) readable(c, 20);  // hold the connection, say nothing
        } else {
          write_all(c, answer);
        }
      }
      ::close(c);
    }
  }

  // The head and, by Content-Length, the body; at most 2 s of waiting.
  std::string read_request(int c) {
    std::string in;
    char buf[65536];
    for (int waited = 0; waited < 100 && !stop_;) {
      const std::size_t head = in.find("\r\n\r\n");
      if (head != std::string::npos) {
        const std::size_t at = in.find("Content-Length:");
        const std::size_t body = at != std::string::npos && at < head ? std::stoul(in.substr(at + 15)) : 0;
        if (in.size() >= head + 4 + body) return in;
      }
      if (!readable(c, 20)) {
        ++waited;
        continue;
      }
      const ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) return in.find("\r\n\r\n") == std::string::npos ? std::string() : in;
      in.append(buf, static_cast<std::size_t>(n));
    }
    return {};
  }

  static void write_all(int c, std::string_view s) {
    while (!s.empty()) {
      const ssize_t n = ::send(c, s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      s.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace xb::net::testing
