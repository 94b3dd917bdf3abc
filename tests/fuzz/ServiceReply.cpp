/*
 * Feeds the reply mapping a status, a path and an arbitrary body, and checks which kind of result
 * comes back. A JSON result needs a 2xx status and is passed on to the update decision, whose link
 * is checked too. An APIError must keep the status, and any other alternative breaks a rule.
 */
#include <nlohmann/json.hpp>

#include "Targets.h"
#include "app/rules/Version.h"
#include "service/ReplyMapping.h"
#include "service/Url.h"

namespace fuzz {

void serviceReply(std::string_view input) {
  // The byte is taken modulo the 14 entries, so 14 wraps round to 200. Adding or moving an entry,
  // here or in the paths, changes which case a kept corpus input tests. 199 and 299 sit at the
  // edges of the success range.
  static const long kStatuses[] = {200, 201, 204, 299, 199, 302, 400, 401, 404, 422, 429, 500, 502, 0};
  static const char* kPaths[] = {"/api/app/login/code", "/api/app/login/email", "/api/app/version",
                                 "/api/auth/logout"};
  if (input.size() < 2) return;
  const long status = kStatuses[static_cast<unsigned char>(input[0]) % std::size(kStatuses)];
  const std::string_view path = kPaths[static_cast<unsigned char>(input[1]) % std::size(kPaths)];
  const std::string_view body = input.substr(2);

  APIResult result = api::mapReply(status, body, path);
  const bool success = status >= 200 && status <= 299;
  if (auto* reply = std::get_if<nlohmann::json>(&result)) {
    require(success, "only a 2xx status is a success");
    require(reply->is_object(), "a success is an object");
    require(!body.empty() || reply->empty(), "an empty body is an empty object");
    if (path == "/api/app/login/code") {
      auto token = reply->find("token");
      require(token != reply->end() && token->is_string() && !token->get<std::string>().empty(),
              "a code reply that signs in carries a token");
      for (unsigned char c : token->get<std::string>()) require(c > 0x20 && c != 0x7f, "the token fits a cookie");
    }
    // What the update check makes of it: a link it offers is a web page.
    auto decision = shell::decideUpdate(result, false, "0", "");
    if (decision.show == shell::UpdateDecision::Show::newVersion) {
      auto link = Url::parse(decision.url);
      require(link && (link->scheme == "https" || link->scheme == "http"), "an offered link is a web address");
    }
  } else if (auto* error = std::get_if<APIError>(&result)) {
    require(error->status == static_cast<int>(status), "an error keeps the status");
    // A 2xx status can still end as an error, but then only under this one code.
    require(!success || error->code == "unexpected_reply", "a failed success is the unexpected reply");
  } else {
    require(false, "a reply never yields an encoding error");
  }
}

}  // namespace fuzz
