#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace devservice {

// Header names compare without regard to case, as HTTP has them.
struct HeaderNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::multimap<std::string, std::string, HeaderNameLess>;

// One request as the routes see it.
struct Request {
  std::string method;
  std::string path;    // decoded, without the query
  std::string target;  // as sent
  std::string body;
  Headers headers;
  std::multimap<std::string, std::string> params;  // the query, decoded
  std::vector<std::string> matches;                // the route pattern's groups, [0] the path

  bool hasHeader(std::string_view name) const;
  // The index-th value of that header; empty when there is none.
  std::string header(std::string_view name, size_t index = 0) const;
  size_t headerCount(std::string_view name) const;
  bool hasParam(std::string_view name) const;
  std::string param(std::string_view name) const;  // the first; empty when absent
};

// The reply a route builds. A status left at -1 is the server's 200.
struct Response {
  int status = -1;
  std::string body;
  Headers headers;

  // Headers with a line break in the name or value are dropped when sent.
  void setHeader(std::string name, std::string value);
  void setContent(std::string body, std::string_view contentType);
  void redirect(std::string location);  // 302
};

using Handler = std::function<void(const Request&, Response&)>;

// The HTTP server under the service, on one address: routes by method and a pattern that
// matches the whole path (a regular expression), answered on the thread that serves.
class HttpServer {
 public:
  struct Settings {
    size_t payloadLimit = 0;  // bigger bodies get 413 without reaching a route; 0: no limit
  };
  // Told of every error status before it is sent, the server's own replies (no route, body
  // too large) and the routes' alike; true when it filled the response.
  using ErrorHandler = std::function<bool(Response&)>;
  // Told when a route threw something that is not a std::exception.
  using ExceptionHandler = std::function<void(Response&)>;

  explicit HttpServer(Settings settings);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  void route(std::string_view method, const std::string& pattern, Handler handler);
  void onError(ErrorHandler handler);
  void onException(ExceptionHandler handler);

  // The bound port, or -1; port 0 picks a free one.
  int bind(const std::string& host, int port);
  // Serves on the calling thread until stop(); false when it could not.
  bool listenAfterBind();
  bool isRunning() const;
  void stop();
  // Closes the socket of a bind that was never listened on.
  void closeUnused();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devservice
