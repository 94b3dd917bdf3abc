#include "devservice/DevService.h"

#include <chrono>

#include "devservice/Http.h"

namespace devservice {

DevService::DevService(Options options)
    : options_(std::move(options)),
      signIn_(SignIn::Settings{options_.operators, options_.codeLifetime, options_.resendAfter,
                               options_.mailFrom, [this] { return now(); }}),
      cabinet_([this] { return now(); }),
      server_(std::make_unique<HttpServer>(HttpServer::Settings{kPayloadLimit})) {
  if (!options_.clock) {
    options_.clock = [] {
      using namespace std::chrono;
      return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
  }
  cabinet_.seed();
  server_->onError([](Response& res) {
    // Handlers that answered have a body; this fills the replies the server made by itself
    // (no route, body too large) so every /api answer stays JSON.
    if (!res.body.empty()) return false;
    switch (res.status) {
      case 404:
        sendError(res, {404, "not_found", "Не найдено"});
        break;
      case 413:
        sendError(res, {413, "too_large", "Слишком большой запрос"});
        break;
      default:
        sendError(res, {res.status, "error", reasonPhrase(res.status)});
        break;
    }
    return true;
  });
  server_->onException(
      [](Response& res) { sendError(res, {500, "internal", "Внутренняя ошибка сервера"}); });
  addRoutes();
}

DevService::~DevService() { stop(); }

double DevService::now() const { return options_.clock(); }

std::string DevService::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool DevService::bind(int port) {
  if (stopRequested_ || serving_ || port < 0 || port > 65535) return false;
  int bound = server_->bind("127.0.0.1", port);
  if (bound <= 0) return false;
  port_ = bound;
  serving_ = true;
  return true;
}

bool DevService::serve() {
  bool ok = false;
  if (stopRequested_)
    server_->closeUnused();
  else
    ok = server_->listenAfterBind();
  serving_ = false;
  return ok;
}

bool DevService::start(int port) {
  std::lock_guard lock(lifecycle_);
  if (thread_.joinable() || !bind(port)) return false;
  // The socket already listens, so callers may connect at once; accept starts shortly.
  thread_ = std::thread([this] { serve(); });
  return true;
}

bool DevService::listen(int port) {
  {
    std::lock_guard lock(lifecycle_);
    if (!bind(port)) return false;
  }
  return serve();
}

void DevService::stop() {
  std::lock_guard lock(lifecycle_);
  stopRequested_ = true;
  // The server's stop only works once its loop runs, so wait for that before asking.
  bool asked = false;
  while (serving_) {
    if (!asked && server_->isRunning()) {
      server_->stop();
      asked = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (thread_.joinable()) thread_.join();
}

Handler DevService::gate(Handler handler) {
  return [this, handler = std::move(handler)](const Request& req, Response& res) {
    // The client's calls and the cabinet page loads; not the page's poll, whose one a
    // second would push out what a test looks for.
    bool logged = (req.path.rfind("/api/", 0) == 0 && req.path != "/api/cabinet/events") ||
                  req.path == "/app" || req.path.rfind("/app/", 0) == 0;
    nlohmann::json entry;
    if (logged) {
      auto header = [&](const char* name) -> nlohmann::json {
        if (!req.hasHeader(name)) return nullptr;
        return req.header(name);
      };
      nlohmann::json names = nullptr;
      if (req.hasHeader("Cookie")) {
        names = nlohmann::json::array();
        for (auto& [name, value] : requestCookies(req)) names.push_back(name);
      }
      // Whether the session cookie came and still names a live session; never the token.
      auto sid = cookie(req, kSessionCookie);
      entry = {{"method", req.method},
               {"path", req.path},
               {"cookies", names},
               {"session", sid.has_value()},
               {"session_live", sid && sessions_.emailOf(*sid).has_value()},
               {"origin", header("Origin")},
               {"user_agent", header("User-Agent")},
               {"content_type", header("Content-Type")},
               {"body", req.body},
               {"at", now()}};
    }

    auto planned = req.path.rfind("/dev/", 0) == 0 ? std::nullopt : faults_.take(req.path);
    if (planned) {
      sendGatewayPage(res, *planned);
    } else {
      try {
        handler(req, res);
      } catch (const std::exception&) {
        sendError(res, {500, "internal", "Внутренняя ошибка сервера"});
      }
    }

    if (logged) {
      entry["status"] = res.status;
      log_.add(std::move(entry));
    }
  };
}

Handler DevService::route(Member member) {
  return gate([this, member](const Request& req, Response& res) {
    (this->*member)(req, res);
  });
}

void DevService::addRoutes() {
  addApiRoutes();
  addControlRoutes();
  addCabinetRoutes();
  addSiteRoutes();
  // Anything else under /api answers like the service does: JSON, not the server's empty 404.
  auto unknown = gate([](const Request&, Response& res) {
    sendError(res, {404, "not_found", "Не найдено"});
  });
  for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
    server_->route(method, R"(/api/.*)", unknown);
}

std::optional<std::string> DevService::sessionEmail(const Request& req) const {
  auto sid = cookie(req, kSessionCookie);
  if (!sid) return std::nullopt;
  return sessions_.emailOf(*sid);
}

}  // namespace devservice
