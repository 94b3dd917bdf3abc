#include "service/Redirect.h"

bool Redirect::sameOrigin(const Url& a, const Url& b) {
  return !a.scheme.empty() && a.scheme == b.scheme && a.host == b.host &&
         a.effectivePort() == b.effectivePort();
}

std::optional<Redirect> Redirect::next(long status, const std::string& method, const Url& from,
                                       const std::string& location) {
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
    return std::nullopt;
  auto target = Url::parse(location);
  // An empty location fails to parse and a relative one has no scheme to match, so both make the
  // reply final.
  if (!target || !sameOrigin(from, *target)) return std::nullopt;

  Redirect step{location, method, true};
  // As browsers do: 303 always, and 301/302 after a POST, continue as a GET without the body.
  bool toGet = (status == 303 && method != "GET" && method != "HEAD") ||
               ((status == 301 || status == 302) && method == "POST");
  if (toGet) {
    step.method = "GET";
    step.keepBody = false;
  }
  return step;
}
