#pragma once
// Loopback HTTP for the service tests: a recording server, a forward proxy and a port that
// refuses connections. Everything binds 127.0.0.1.
#include <arpa/inet.h>
#include <stdlib.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

struct Seen {
  std::string method, target, body;
  httplib::Headers headers;

  size_t count(const std::string& name) const { return headers.count(name); }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

// Answers every method and path through one handler and records what it was sent.
class Server {
 public:
  explicit Server(Handler handler = {}) : handler_(std::move(handler)) {
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        seen_.push_back({req.method, req.target, req.body, req.headers});
      }
      if (handler_)
        handler_(req, res);
      else
        res.set_content("{}", "application/json");
    };
    http_.Get(".*", record).Post(".*", record).Put(".*", record).Delete(".*", record);
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
  }
  ~Server() {
    // stop() only reaches a server that has entered its accept loop.
    while (!http_.is_running()) std::this_thread::yield();
    http_.stop();
    thread_.join();
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  Handler handler_;
  httplib::Server http_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

// A forward proxy: takes absolute-form requests ("GET http://host:port/path") and sends them
// on to `upstream`, whatever host they name.
inline Handler forwardTo(const Server& upstream) {
  int port = upstream.port();
  return [port](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.target;
    if (auto scheme = path.find("://"); scheme != std::string::npos) {
      auto slash = path.find('/', scheme + 3);
      path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    httplib::Headers headers;
    for (const auto& [name, value] : req.headers)
      if (name != "Host" && name != "Content-Length" && name != "Proxy-Connection" &&
          name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
          name != "LOCAL_PORT")
        headers.emplace(name, value);
    httplib::Client client("127.0.0.1", port);
    auto reply = req.method == "GET"
                     ? client.Get(path, headers)
                     : client.Post(path, headers, req.body, req.get_header_value("Content-Type"));
    if (!reply) {
      res.status = 502;
      return;
    }
    res.status = reply->status;
    res.set_content(reply->body, reply->get_header_value("Content-Type"));
  };
}

// Proxy settings of the machine running the tests must not reach the client under test:
// none from the environment, and the desktop's read from an empty in-memory store.
inline void isolateProxySettings() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY", "XDG_CURRENT_DESKTOP",
                           "DESKTOP_SESSION", "KDE_FULL_SESSION", "GIO_USE_PROXY_RESOLVER"})
    ::unsetenv(name);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
}

// A port bound but never listening: a connection to it is refused at once.
class ClosedPort {
 public:
  ClosedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
  }
  ~ClosedPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = -1;
};

}  // namespace loopback
