#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devservice/Cabinet.h"
#include "devservice/Downloads.h"
#include "devservice/Faults.h"
#include "devservice/HttpServer.h"
#include "devservice/RequestLog.h"
#include "devservice/Sessions.h"
#include "devservice/SignIn.h"

namespace devservice {

struct DevServiceOptions {
  std::vector<std::string> operators{"operator@example.com", "demo@quorix.local"};
  double codeLifetime = 300;  // seconds a code stays valid
  int resendAfter = 30;       // seconds before the same address may ask again
  std::string mailFrom = "noreply@quorix.ru";
  std::string macVersion = "0.1.0";
  std::function<double()> clock;  // seconds; empty means the steady clock
  // Told every code issued: the stand-in for the e-mail (main prints it).
  std::function<void(const std::string& email, const std::string& code)> onCode;
};

// The local stand-in of the live-chat service: the client's JSON calls with their real
// errors, sessions keyed by the "quorix_sid" cookie, and control endpoints under /dev/ for
// tests and a person. Listens on 127.0.0.1 only.
class DevService {
 public:
  using Options = DevServiceOptions;

  static constexpr size_t kPayloadLimit = 64 * 1024;

  explicit DevService(Options options = {});
  ~DevService();
  DevService(const DevService&) = delete;
  DevService& operator=(const DevService&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port) and serves on a background thread. True once
  // bound: callers may connect at once, their connections wait for accept. One start per
  // service.
  bool start(int port);
  // The same on the calling thread, returning after stop().
  bool listen(int port);
  // Ends serving and joins the background thread; from any thread but a handler's, and more
  // than once.
  void stop();

  int port() const { return port_; }
  std::string origin() const;  // http://127.0.0.1:PORT
  // Sessions survive a restart when kept in a file.
  void keepSessionsIn(const std::string& file) { sessions_.keepIn(file); }

 private:
  bool bind(int port);
  bool serve();
  double now() const;

  void addRoutes();
  void addApiRoutes();
  void addControlRoutes();
  void addSiteRoutes();
  void addCabinetRoutes();

  // Every route goes through here: planned failures answer first, and calls under /api/
  // (but the page's poll) and the cabinet's /app requests are written to the request log.
  Handler gate(Handler handler);
  using Member = void (DevService::*)(const Request&, Response&);
  Handler route(Member member);

  // /api handlers
  void loginEmail(const Request& req, Response& res);
  void loginCode(const Request& req, Response& res);
  void logout(const Request& req, Response& res);
  void version(const Request& req, Response& res);
  void me(const Request& req, Response& res);

  // /dev handlers
  void devMailbox(const Request& req, Response& res);
  void devLatestCode(const Request& req, Response& res);
  void devRequests(const Request& req, Response& res);
  void devClearRequests(const Request& req, Response& res);
  void devVersion(const Request& req, Response& res);
  void devRevoke(const Request& req, Response& res);
  void devSessions(const Request& req, Response& res);
  void devFail(const Request& req, Response& res);
  void devVisitorMessage(const Request& req, Response& res);
  void devVisitorHandoff(const Request& req, Response& res);
  void devFailReplies(const Request& req, Response& res);
  void devReplies(const Request& req, Response& res);
  void devAnswers(const Request& req, Response& res);
  void devDialogs(const Request& req, Response& res);
  void devServed(const Request& req, Response& res);
  void devPutFile(const Request& req, Response& res);

  // site pages
  void home(const Request& req, Response& res);
  void appPage(const Request& req, Response& res);
  void appFile(const Request& req, Response& res);
  void loginPage(const Request& req, Response& res);
  void downloadPage(const Request& req, Response& res);
  void staticFile(const Request& req, Response& res);

  // /api/cabinet handlers, for the cabinet page
  void cabinetState(const Request& req, Response& res);
  void cabinetEvents(const Request& req, Response& res);
  void cabinetDialog(const Request& req, Response& res);
  void cabinetAnswer(const Request& req, Response& res);
  void cabinetReply(const Request& req, Response& res);
  void cabinetRead(const Request& req, Response& res);

  // The live session of the request's cookie.
  std::optional<std::string> sessionEmail(const Request& req) const;
  // Where a browser without a live session goes: "/login", or "/login?reason=elsewhere"
  // when its session ended because the operator signed in elsewhere.
  std::string loginPathFor(const Request& req) const;
  // The operator of a cabinet call; without a live session answers 401 (naming the sign-in
  // page to go to) and gives nothing.
  std::optional<std::string> cabinetOperator(const Request& req,
                                             Response& res) const;
  std::string announcedVersion() const;

  Options options_;
  SignIn signIn_;
  Sessions sessions_;
  RequestLog log_;
  Faults faults_;
  Cabinet cabinet_;
  Downloads downloads_;

  // What /dev/version changed in the version reply: text replaces a member, null drops it.
  mutable std::mutex versionMutex_;
  nlohmann::json announced_ = nlohmann::json::object();

  std::unique_ptr<HttpServer> server_;
  std::atomic<int> port_{0};
  std::atomic<bool> serving_{false};
  std::atomic<bool> stopRequested_{false};
  std::mutex lifecycle_;
  std::thread thread_;
};

}  // namespace devservice
