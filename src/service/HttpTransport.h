#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

// One HTTP exchange with libcurl: no cookie engine, no automatic redirects, no verbose output.
namespace httptransport {

struct Request {
  std::string url;
  std::string method;
  std::vector<std::string> headers;  // "Name: value"
  struct Body {
    std::string contentType;
    std::string bytes;
  };
  std::optional<Body> body;
};

struct Reply {
  long status = 0;
  std::string body;
  std::string location;  // the absolute redirect target, when the reply names one
};

enum class Route {
  Direct,  // no proxy at all, whatever the system or the environment says
  System,  // the desktop's proxy settings, else curl's proxy environment variables
};

// Sends one request. Nothing when no HTTP reply came (no connection, name not resolved,
// timeout, TLS failure, an unsupported scheme).
std::optional<Reply> send(const Request& request, Route route, std::chrono::milliseconds timeout);

// Sends the request and follows same-origin redirects within one time budget.
std::optional<Reply> exchange(Request request, Route route, std::chrono::milliseconds budget);

}  // namespace httptransport
