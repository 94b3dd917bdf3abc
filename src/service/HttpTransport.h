#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <variant>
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

// Why no usable reply came.
enum class Failure {
  notSent,      // nothing reached the service (no connection, name not resolved): safe to send again
  noReply,      // the request may have reached the service, but no reply came in time
  certificate,  // the service's certificate did not pass verification; nothing was sent
  tooLarge,     // the reply grew past the cap
  proxyRefused, // the proxy refused the tunnel to the service; nothing reached the service
  proxyAuth,    // the proxy asks for its user and password (407); nothing reached the service
};
using Outcome = std::variant<Reply, Failure>;

// The largest reply body taken: the service's JSON replies are a few hundred bytes.
inline constexpr size_t kMaxReplyBytes = 1 << 20;

enum class Route {
  direct,  // no proxy at all, whatever the system or the environment says
  system,  // the desktop's proxy settings, else curl's proxy environment variables
};

// Sends one request; a reply of any status, or why none came.
Outcome send(const Request& request, Route route, std::chrono::milliseconds timeout);

// Sends the request and follows same-origin redirects within one time budget. A failure after
// the first reply counts as noReply: the service has seen the request.
Outcome exchange(Request request, Route route, std::chrono::milliseconds budget);

// Closes libcurl and the libraries it brought once no request is under way (at once when none
// is); the next request opens them again.
void closeWhenIdle();
// Whether libcurl is open now.
bool isOpen();

}  // namespace httptransport
