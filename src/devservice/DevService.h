#pragma once
#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devservice/Faults.h"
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

 private:
  using Handler = httplib::Server::Handler;

  bool bind(int port);
  bool serve();
  double now() const;

  void addRoutes();
  void addApiRoutes();
  void addControlRoutes();
  void addSiteRoutes();

  // Every route goes through here: planned failures answer first, and calls under /api/
  // are written to the request log.
  Handler gate(Handler handler);
  using Member = void (DevService::*)(const httplib::Request&, httplib::Response&);
  Handler route(Member member);

  // /api handlers
  void loginEmail(const httplib::Request& req, httplib::Response& res);
  void loginCode(const httplib::Request& req, httplib::Response& res);
  void logout(const httplib::Request& req, httplib::Response& res);
  void version(const httplib::Request& req, httplib::Response& res);
  void me(const httplib::Request& req, httplib::Response& res);

  // /dev handlers
  void devMailbox(const httplib::Request& req, httplib::Response& res);
  void devLatestCode(const httplib::Request& req, httplib::Response& res);
  void devRequests(const httplib::Request& req, httplib::Response& res);
  void devClearRequests(const httplib::Request& req, httplib::Response& res);
  void devVersion(const httplib::Request& req, httplib::Response& res);
  void devRevoke(const httplib::Request& req, httplib::Response& res);
  void devSessions(const httplib::Request& req, httplib::Response& res);
  void devFail(const httplib::Request& req, httplib::Response& res);

  // The live session of the request's cookie.
  std::optional<std::string> sessionEmail(const httplib::Request& req) const;

  Options options_;
  SignIn signIn_;
  Sessions sessions_;
  RequestLog log_;
  Faults faults_;

  // What /dev/version changed in the version reply: text replaces a member, null drops it.
  mutable std::mutex versionMutex_;
  nlohmann::json announced_ = nlohmann::json::object();

  class Listener;  // the httplib server, able to close an unused socket
  std::unique_ptr<httplib::Server> server_;
  std::atomic<int> port_{0};
  std::atomic<bool> serving_{false};
  std::atomic<bool> stopRequested_{false};
  std::mutex lifecycle_;
  std::thread thread_;
};

}  // namespace devservice
