/*
 * Serves scripted JSON over a loopback server. A test stores a status and body for a path with
 * answer(), and the handler sends them back when that path is requested, or 404 if none is stored.
 * Both take the mutex, so answers may change while the server runs.
 */
#pragma once
// The service's JSON calls answered from a script the test sets, on loopback.
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "support/Loopback.h"

class ScriptedService {
 public:
  ScriptedService()
      : server_([this](const loopback::Request& req, loopback::Response& res) {
          std::lock_guard lock(mutex_);
          auto it = replies_.find(req.path);
          if (it == replies_.end()) {
            res.status = 404;
            return;
          }
          res.status = it->second.first;
          res.set_content(it->second.second, "application/json");
        }) {}
  void answer(const std::string& path, int status, const nlohmann::json& body) {
    std::lock_guard lock(mutex_);
    // Answering a path again replaces its earlier reply.
    replies_[path] = {status, body.dump()};
  }
  std::string origin() const { return server_.origin(); }
  std::vector<loopback::Seen> seen() const { return server_.seen(); }

  static nlohmann::json error(const std::string& code, const std::string& message) {
    return {{"detail", {{"code", code}, {"message", message}}}};
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::pair<int, std::string>> replies_;
  // Declared last, so it starts after the mutex and replies its handler uses, and is destroyed
  // before them.
  loopback::Server server_;
};
