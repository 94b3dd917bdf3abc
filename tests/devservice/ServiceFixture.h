/*
 * Runs a devservice::DevService inside the test process and talks to it over HTTP on the loopback
 * address. SetUp starts one with default options, and a derived fixture can call start with its
 * own. Requests go through call, which turns the outcome into a Reply that can be read even when
 * nothing came back. A sign-in runs requestCode, latestCode and submit in that order, and the
 * token it yields goes into later requests through session. The service takes its time from clock_
 * and reports its codes into printed_.
 */
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devservice/DevService.h"
#include "support/Loopback.h"

// One reply as the tests look at it.
struct Reply {
  int status = 0;  // 0: no HTTP reply at all
  std::string body;
  std::string contentType;
  nlohmann::json json;  // discarded when the body is not JSON
  loopback::Headers headers;

  // Empty when there is no JSON object or no "detail" in it. A "detail" that is present must be an
  // object, as value() throws on other types.
  std::string detailCode() const {
    if (!json.is_object() || !json.contains("detail")) return {};
    return json["detail"].value("code", "");
  }
  std::string detailMessage() const {
    if (!json.is_object() || !json.contains("detail")) return {};
    return json["detail"].value("message", "");
  }
};

// A service on a free loopback port with a clock the test moves by hand.
class ServiceFixture : public testing::Test {
 protected:
  void SetUp() override { start({}); }

  void start(devservice::DevService::Options options) {
    // The old service is destroyed before the next is built, so the two never share the clock and
    // the code list.
    service_.reset();
    options.clock = [this] { return clock_.load(); };
    options.onCode = [this](const std::string& email, const std::string& code) {
      // Pairs with the lock in printedCodes, so a code can arrive while a test copies the list.
      std::lock_guard lock(codesMutex_);
      printed_.emplace_back(email, code);
    };
    service_ = std::make_unique<devservice::DevService>(std::move(options));
    ASSERT_TRUE(service_->start(0));
    ASSERT_GT(service_->port(), 0);
  }

  // A load followed by a store, not one atomic step, so only one thread may move the clock.
  void advance(double seconds) { clock_ = clock_.load() + seconds; }
  double now() const { return clock_.load(); }
  int port() const { return service_->port(); }

  Reply call(const std::string& method, const std::string& path, const std::string& body = {},
             loopback::Headers headers = {}) {
    loopback::Client client("127.0.0.1", port());
    // Any method other than GET and POST is sent as DELETE.
    loopback::Result result = method == "GET" ? client.Get(path, headers)
                             : method == "POST"
                                 ? client.Post(path, headers, body, "application/json")
                                 : client.Delete(path, headers);
    Reply reply;
    // Status stays 0 and json stays null, so the detail helpers return empty strings.
    if (!result) return reply;
    reply.status = result->status;
    reply.body = result->body;
    reply.contentType = result->get_header_value("Content-Type");
    reply.headers = result->headers;
    // Exceptions are off: a body that is not JSON gives a discarded value.
    reply.json = nlohmann::json::parse(reply.body, nullptr, false);
    return reply;
  }
  Reply get(const std::string& path, loopback::Headers headers = {}) {
    return call("GET", path, {}, std::move(headers));
  }
  Reply post(const std::string& path, const nlohmann::json& body, loopback::Headers headers = {}) {
    return call("POST", path, body.dump(), std::move(headers));
  }
  Reply postRaw(const std::string& path, const std::string& body) {
    return call("POST", path, body);
  }

  static loopback::Headers withCookie(const std::string& cookie) { return {{"Cookie", cookie}}; }
  static loopback::Headers session(const std::string& token) {
    return withCookie("quorix_sid=" + token);
  }

  // The steps of a sign-in, each asserting that it worked.
  std::string requestCode(const std::string& email) {
    auto r = post("/api/app/login/email", {{"email", email}});
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json.value("challenge", "");
  }
  std::string latestCode(const std::string& email) {
    auto r = get("/dev/mailbox/latest?email=" + email);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json.value("code", "");
  }
  Reply submit(const std::string& challenge, const std::string& code) {
    return post("/api/app/login/code", {{"challenge", challenge}, {"code", code}});
  }
  std::string signIn(const std::string& email) {
    auto challenge = requestCode(email);
    auto r = submit(challenge, latestCode(email));
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json.value("token", "");
  }

  std::vector<std::pair<std::string, std::string>> printedCodes() {
    std::lock_guard lock(codesMutex_);
    return printed_;
  }

 private:
  std::atomic<double> clock_{1000};
  std::mutex codesMutex_;
  std::vector<std::pair<std::string, std::string>> printed_;
  // Declared last and so destroyed first: its callbacks use the clock, the mutex and the list
  // above.
  std::unique_ptr<devservice::DevService> service_;
};
