#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "service/APIError.h"
#include "service/Url.h"

// The outcome of a call: the reply object, an APIError, or (only when the request could not be
// encoded: a body the JSON encoder refuses, or a token holding a line break, which would end
// its header) the complaint, which callers treat as a failure of another kind.
struct EncodeError {
  std::string what;
};
using APIResult = std::variant<nlohmann::json, APIError, EncodeError>;

// The one path by which the client calls the service.
namespace api {

Url base();               // the `server` preference when it parses as a URL, else the built-in origin
std::string origin();     // scheme://host[:port] of base()
std::string version();    // "0" when the build has none
std::string build();      // "—" when the build has none
std::string userAgent();  // "Quorix-Mac/" + version + " (" + platform + " major.minor)"

// The host of the built-in origin.
std::string builtInHost();
// The host of base(): the service the client is set to, named by the texts below. Falls back
// to the built-in host for a base without one.
std::string serviceHost();
// The service at serviceHost() cannot be reached.
std::string offlineMessage();
// The sentence for a service at `host` that cannot be reached, without a closing full stop.
std::string offlineMessage(const std::string& host);
// The request was sent but no reply came in time; it is not sent again (it may have been done).
std::string noReplyMessage(const std::string& host);
// The service's certificate did not pass verification.
std::string certificateMessage(const std::string& host);

// The proxy `proxy` ("host:port") refused the connection to the service at `host`.
std::string proxyRefusedMessage(const std::string& host, const std::string& proxy);
// The proxy `proxy` asks for a user name and password.
std::string proxyAuthMessage(const std::string& proxy);

// Runs the call off the main thread and hands the result to `done` on the main loop.
// `done` must hold its owner weakly when it may outlive it.
void request(const std::string& path, const std::string& method,
             std::optional<nlohmann::json> body, std::optional<std::string> token,
             std::function<void(APIResult)> done);

// Lets the HTTP library and what it brought go once no call is under way; the next call
// opens them again.
void closeWhenIdle();

// The same call on the calling thread; blocks for up to two attempts of 10 s each (a
// same-origin redirect stays within its attempt's 10 s). The second attempt, through the
// system's proxy settings, is made only when the first never reached the service, so a
// request is never carried out twice. Replies over 1 MiB are the unexpected reply.
APIResult requestSync(const std::string& path, const std::string& method,
                      const std::optional<nlohmann::json>& body,
                      const std::optional<std::string>& token);

}  // namespace api
