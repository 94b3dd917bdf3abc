#pragma once
// Loopback HTTP for the tests: servers that answer through a handler, a recording server, a
// forward proxy, a client, and a port that refuses connections. Everything binds 127.0.0.1.
// The HTTP library stays in Loopback.cpp; the members below keep its names, so handlers read
// the same as they would against it.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <functional>

namespace loopback {

// Header names compare without regard to case, as HTTP has them.
struct HeaderNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::multimap<std::string, std::string, HeaderNameLess>;

struct Request {
  std::string method, path, target, body;
  Headers headers;
  int local_port = -1;

  bool has_header(const std::string& name) const { return headers.count(name) > 0; }
  std::string get_header_value(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// A status left at -1 is sent as 200.
struct Response {
  int status = -1;
  std::string body;
  Headers headers;

  void set_header(const std::string& name, const std::string& value) { headers.emplace(name, value); }
  void set_content(const std::string& content, const std::string& contentType) {
    body = content;
    headers.erase("Content-Type");
    set_header("Content-Type", contentType);
  }
};

using Handler = std::function<void(const Request&, Response&)>;

// An HTTP server on 127.0.0.1 that answers the methods it is given through one handler.
class Listener {
 public:
  struct Options {
    std::vector<std::string> methods{"GET", "POST", "PUT", "DELETE"};
    // Set both to end kept-alive connections soon: a connection a client opens ahead and
    // never uses holds stop() for the keep-alive time.
    int keepAliveMaxCount = 0;  // 0: the library's default
    int keepAliveSeconds = 0;
  };

  Listener(Handler handler, Options options);
  explicit Listener(Handler handler) : Listener(std::move(handler), Options{}) {}
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds (port 0: a free one) and serves on a thread of its own; true once it accepts.
  bool start(int port = 0);
  // Stops serving; start() may then take the same port again.
  void stop();
  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  class Impl;
  Handler handler_;
  Options options_;
  std::unique_ptr<Impl> impl_;
  int port_ = -1;
};

struct Seen {
  std::string method, target, body;
  Headers headers;

  size_t count(const std::string& name) const { return headers.count(name); }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// Answers every method and path through one handler and records what it was sent.
class Server {
 public:
  explicit Server(Handler handler = {});
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return listener_.port(); }
  std::string origin() const { return listener_.origin(); }
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  Handler handler_;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
  Listener listener_;  // last: stopped before what its handler uses goes
};

// What a client call got back.
struct Reply {
  int status = -1;
  std::string body;
  Headers headers;

  std::string get_header_value(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};
using Result = std::optional<Reply>;  // nothing: no HTTP reply at all

// One HTTP/1.1 client to host:port; each call is a connection of its own.
class Client {
 public:
  Client(std::string host, int port) : host_(std::move(host)), port_(port) {}
  void set_connection_timeout(int seconds) { connectionTimeout_ = seconds; }

  Result Get(const std::string& path, const Headers& headers = {});
  Result Post(const std::string& path, const std::string& body, const std::string& contentType);
  Result Post(const std::string& path, const Headers& headers, const std::string& body,
              const std::string& contentType);
  Result Delete(const std::string& path, const Headers& headers = {});

 private:
  std::string host_;
  int port_;
  int connectionTimeout_ = 0;  // 0: the library's default
};

// A forward proxy: takes absolute-form requests ("GET http://host:port/path") and sends them
// on to `upstream`, whatever host they name.
Handler forwardTo(const Server& upstream);

// Proxy settings of the machine running the tests must not reach the client under test:
// none from the environment, and the desktop's read from an empty in-memory store.
void isolateProxySettings();

// A port bound but never listening: a connection to it is refused at once.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = -1;
};

}  // namespace loopback
