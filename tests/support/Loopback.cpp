// The one place the tests see cpp-httplib.
#include "support/Loopback.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace loopback {

namespace {

// Headers are a multimap on both sides, so a name sent twice stays twice. `path` is without the
// query, while `target` is the request line's own text, query included.
Request requestOf(const httplib::Request& req) {
  Request out;
  out.method = req.method;
  out.path = req.path;
  out.target = req.target;
  out.body = req.body;
  for (const auto& [name, value] : req.headers) out.headers.emplace(name, value);
  out.local_port = req.local_port;
  return out;
}

httplib::Headers libraryHeaders(const Headers& headers) {
  httplib::Headers out;
  for (const auto& [name, value] : headers) out.emplace(name, value);
  return out;
}

Result replyOf(const httplib::Result& result) {
  // An empty result means the exchange itself failed, such as a refused connection; an error
  // status like 500 still makes a Reply.
  if (!result) return std::nullopt;
  Reply reply;
  reply.status = result->status;
  reply.body = result->body;
  for (const auto& [name, value] : result->headers) reply.headers.emplace(name, value);
  return reply;
}

}  // namespace

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
  // Names that differ only in case are equal keys, so a lookup of "content-type" finds
  // "Content-Type".
  return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

class Listener::Impl {
 public:
  httplib::Server http;
  std::thread thread;
};

Listener::Listener(Handler handler, Options options)
    : handler_(std::move(handler)), options_(std::move(options)) {}

Listener::~Listener() { stop(); }

bool Listener::start(int port) {
  if (impl_) return false;
  auto impl = std::make_unique<Impl>();
  auto served = [this](const httplib::Request& req, httplib::Response& res) {
    Response out;
    out.status = res.status;
    handler_(requestOf(req), out);
    res.status = out.status;
    for (const auto& [name, value] : out.headers) res.set_header(name, value);
    // Set directly, because the content type has already come over with the headers.
    res.body = out.body;
  };
  for (const auto& method : options_.methods) {
    if (method == "GET") impl->http.Get(".*", served);
    if (method == "POST") impl->http.Post(".*", served);
    if (method == "PUT") impl->http.Put(".*", served);
    if (method == "DELETE") impl->http.Delete(".*", served);
  }
  if (options_.keepAliveMaxCount > 0) impl->http.set_keep_alive_max_count(options_.keepAliveMaxCount);
  if (options_.keepAliveSeconds > 0) impl->http.set_keep_alive_timeout(options_.keepAliveSeconds);
  // Gives the bound port or -1: with port 0 the system picks one, otherwise the requested port
  // comes back on success. On failure `impl_` is still empty, so start() may be tried again.
  int bound = port == 0 ? impl->http.bind_to_any_port("127.0.0.1")
                        : (impl->http.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return false;
  port_ = bound;
  // The lambda holds the server's address, which stays the same when `impl` moves into `impl_`
  // below.
  impl->thread = std::thread([server = &impl->http] { server->listen_after_bind(); });
  // stop() only reaches a server that has entered its accept loop.
  while (!impl->http.is_running()) std::this_thread::yield();
  impl_ = std::move(impl);
  return true;
}

void Listener::stop() {
  if (!impl_) return;
  // The accept loop has to end before the join can return, and the thread must be joined before it
  // is destroyed. `port_` keeps its value, so start(port()) asks for the same one.
  impl_->http.stop();
  impl_->thread.join();
  impl_.reset();
}

Server::Server(Handler handler)
    : handler_(std::move(handler)),
      listener_([this](const Request& req, Response& res) {
        {
          // The library serves requests on several threads. The lock covers only the recording, so
          // a handler may itself call seen() without deadlock. Recording first means that a client
          // holding the reply finds its request there.
          std::lock_guard lock(mutex_);
          seen_.push_back({req.method, req.target, req.body, req.headers});
        }
        if (handler_)
          handler_(req, res);
        else
          res.set_content("{}", "application/json");
      }) {
  listener_.start();
}

namespace {

httplib::Client connect(const std::string& host, int port, int connectionTimeout) {
  httplib::Client client(host, port);
  if (connectionTimeout > 0) client.set_connection_timeout(connectionTimeout);
  return client;
}

}  // namespace

Result Client::Get(const std::string& path, const Headers& headers) {
  auto client = connect(host_, port_, connectionTimeout_);
  return replyOf(client.Get(path, libraryHeaders(headers)));
}

Result Client::Post(const std::string& path, const std::string& body,
                    const std::string& contentType) {
  auto client = connect(host_, port_, connectionTimeout_);
  return replyOf(client.Post(path, body, contentType));
}

Result Client::Post(const std::string& path, const Headers& headers, const std::string& body,
                    const std::string& contentType) {
  auto client = connect(host_, port_, connectionTimeout_);
  return replyOf(client.Post(path, libraryHeaders(headers), body, contentType));
}

Result Client::Delete(const std::string& path, const Headers& headers) {
  auto client = connect(host_, port_, connectionTimeout_);
  return replyOf(client.Delete(path, libraryHeaders(headers)));
}

Handler forwardTo(const Server& upstream) {
  // Only the port is captured, so the handler doesn't refer to `upstream` after this function
  // returns.
  int port = upstream.port();
  return [port](const Request& req, Response& res) {
    std::string path = req.target;
    if (auto scheme = path.find("://"); scheme != std::string::npos) {
      auto slash = path.find('/', scheme + 3);
      path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    Headers headers;
    // The dropped names belong to one hop: the client writes its own Host and length, and the ADDR
    // and PORT entries are added by the receiving library.
    for (const auto& [name, value] : req.headers)
      if (name != "Host" && name != "Content-Length" && name != "Proxy-Connection" &&
          name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
          name != "LOCAL_PORT")
        headers.emplace(name, value);
    Client client("127.0.0.1", port);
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

// Call this before other threads read the environment and before GSettings picks its default
// backend, which it does once.
void isolateProxySettings() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY", "XDG_CURRENT_DESKTOP",
                           "DESKTOP_SESSION", "KDE_FULL_SESSION", "GIO_USE_PROXY_RESOLVER"})
    ::unsetenv(name);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
}

ClosedPort::ClosedPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // Port 0 in `addr` lets the system choose, and getsockname reads the choice back. If a step
  // fails, `port_` stays -1.
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port_ = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace loopback
