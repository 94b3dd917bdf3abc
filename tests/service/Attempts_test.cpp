// What a call does when the service misbehaves after the connection: a request that may have
// reached it is never sent a second time, a certificate that does not verify is said as such,
// and a reply past the cap is not taken in.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "service/API.h"
#include "service/HttpTransport.h"
#include "service/ProxyLogins.h"
#include "service/ReplyMapping.h"
#include "store/Prefs.h"
#include "support/Loopback.h"

namespace {

using nlohmann::json;

// A TCP listener on 127.0.0.1 that hands every accepted connection to `serve` on its thread.
class RawListener {
 public:
  explicit RawListener(std::function<void(int)> serve) : serve_(std::move(serve)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0 || stopping_) {
          if (client >= 0) ::close(client);
          return;
        }
        ++accepted_;
        serve_(client);
        ::close(client);
      }
    });
  }
  ~RawListener() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  std::function<void(int)> serve_;
  int fd_ = -1, port_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

// Reads up to the end of the request's headers and its body of `Content-Length` bytes.
std::string readRequest(int fd) {
  std::string got;
  char buf[4096];
  while (got.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

class Attempts : public testing::Test {
 protected:
  void SetUp() override {
    loopback::isolateProxySettings();
    // Were a second attempt made, it would go through this proxy.
    ::setenv("http_proxy", proxy_.origin().c_str(), 1);
    ::setenv("HTTP_PROXY", proxy_.origin().c_str(), 1);
    ::setenv("https_proxy", proxy_.origin().c_str(), 1);
    ::setenv("HTTPS_PROXY", proxy_.origin().c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"}) ::unsetenv(name);
    prefs::domain().remove("server");
  }
  loopback::Server service_;
  loopback::Server proxy_{loopback::forwardTo(service_)};
};

TEST_F(Attempts, ARequestThatReachedTheServiceIsNotSentAgain) {
  // Takes the whole request, then hangs up without a word: the sign-in code may have been
  // mailed, so the proxied route must not ask for a second one.
  RawListener silent([](int fd) { readRequest(fd); });
  prefs::domain().set("server", "http://127.0.0.1:" + std::to_string(silent.port()));
  auto result = api::requestSync("/api/app/login/email", "POST", json{{"email", "op@example.com"}}, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<APIError>(result));
  const auto& error = std::get<APIError>(result);
  EXPECT_EQ(error.status, 0);
  EXPECT_EQ(error.code, "no_reply");
  EXPECT_EQ(error.message, api::noReplyMessage("127.0.0.1"));
  EXPECT_EQ(silent.accepted(), 1);
  EXPECT_TRUE(proxy_.seen().empty());
}

TEST_F(Attempts, ARequestThatNeverLeftTakesTheSecondRoute) {
  loopback::ClosedPort closed;
  prefs::domain().set("server", closed.origin());
  auto result = api::requestSync("/api/app/version", "GET", std::nullopt, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<json>(result));
  EXPECT_EQ(proxy_.seen().size(), 1u);
}

TEST_F(Attempts, RepliesPastTheCapAreTheUnexpectedReply) {
  loopback::Server big([](const loopback::Request& req, loopback::Response& res) {
    size_t size = req.path == "/small" ? httptransport::kMaxReplyBytes - 64 : httptransport::kMaxReplyBytes + 1;
    res.set_content("{\"pad\":\"" + std::string(size - 10, 'x') + "\"}", "application/json");
  });
  prefs::domain().set("server", big.origin());
  auto small = api::requestSync("/small", "GET", std::nullopt, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<json>(small));
  auto large = api::requestSync("/large", "GET", std::nullopt, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<APIError>(large));
  EXPECT_EQ(std::get<APIError>(large).code, "unexpected_reply");
  EXPECT_EQ(big.seen().size(), 2u);  // not sent again
  EXPECT_TRUE(proxy_.seen().empty());
}

TEST_F(Attempts, AProxysRefusalIsNamedAndNotTakenForASentRequest) {
  struct Case {
    const char* answer;
    const char* code;
  };
  for (const Case& c : std::vector<Case>{
           {"HTTP/1.1 403 Filtered\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\nFiltered.", "proxy_refused"},
           {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"corp\"\r\n"
            "Content-Length: 0\r\n\r\n",
            "proxy_auth"},
       }) {
    SCOPED_TRACE(c.code);
    std::string asked;
    RawListener proxy([&](int fd) {
      asked = readRequest(fd);
      (void)!::write(fd, c.answer, std::strlen(c.answer));
    });
    const std::string name = "127.0.0.1:" + std::to_string(proxy.port());
    ::setenv("https_proxy", ("http://" + name).c_str(), 1);
    ::setenv("HTTPS_PROXY", ("http://" + name).c_str(), 1);
    loopback::ClosedPort closed;  // straight to the service: nothing there
    prefs::domain().set("server", "https://127.0.0.1:" + std::to_string(closed.port()));
    auto result = api::requestSync("/api/app/login/email", "POST", json{{"email", "op@example.com"}}, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<APIError>(result));
    const auto& error = std::get<APIError>(result);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.message, std::string(c.code) == "proxy_auth"
                                 ? api::proxyAuthMessage(name)
                                 : api::proxyRefusedMessage("127.0.0.1", name));
    EXPECT_EQ(asked.rfind("CONNECT 127.0.0.1:", 0), 0u) << asked;
    EXPECT_EQ(proxy.accepted(), 1);  // asked once: the request itself never left
  }
  EXPECT_EQ(api::proxyRefusedMessage("app.quorix.ru", "proxy.corp:3128"),
            "Прокси proxy.corp:3128 не пропустил соединение с app.quorix.ru. Проверьте настройки прокси или "
            "попросите администратора разрешить app.quorix.ru");
  EXPECT_EQ(api::proxyAuthMessage("proxy.corp:3128"), "Прокси proxy.corp:3128 требует имя пользователя и пароль");
}

TEST_F(Attempts, TheSystemsRouteGivesTheProxyTheOperatorsLogin) {
  std::atomic<bool> loggedIn{false};
  RawListener proxy([&](int fd) {
    const std::string asked = readRequest(fd);
    // "operator:s3cret" in Basic's form.
    const bool login = asked.find("Proxy-Authorization: Basic b3BlcmF0b3I6czNjcmV0\r\n") != std::string::npos;
    if (login) loggedIn = true;
    const std::string answer = login ? "HTTP/1.1 403 Filtered\r\nContent-Length: 0\r\n\r\n"
                                     : "HTTP/1.1 407 Proxy Authentication Required\r\n"
                                       "Proxy-Authenticate: Basic realm=\"corp\"\r\nContent-Length: 0\r\n\r\n";
    (void)!::write(fd, answer.data(), answer.size());
  });
  const std::string name = "127.0.0.1:" + std::to_string(proxy.port());
  ::setenv("https_proxy", ("http://" + name).c_str(), 1);
  ::setenv("HTTPS_PROXY", ("http://" + name).c_str(), 1);
  proxylogins::use(name, {"operator", "s3cret"});
  loopback::ClosedPort closed;
  prefs::domain().set("server", "https://127.0.0.1:" + std::to_string(closed.port()));
  auto result = api::requestSync("/api/app/version", "GET", std::nullopt, std::nullopt);
  proxylogins::refused(name);
  ASSERT_TRUE(std::holds_alternative<APIError>(result));
  EXPECT_EQ(std::get<APIError>(result).code, "proxy_refused");
  EXPECT_TRUE(loggedIn);
}

// A TLS server with a certificate nobody vouches for.
class UntrustedTls {
 public:
  UntrustedTls() : listener_([this](int fd) { handshake(fd); }) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    ctx_.reset(SSL_CTX_new(TLS_server_method()));
    SSL_CTX_use_certificate(ctx_.get(), cert);
    SSL_CTX_use_PrivateKey(ctx_.get(), key);
    X509_free(cert);
    EVP_PKEY_free(key);
    ready_ = true;
  }
  int port() const { return listener_.port(); }
  int accepted() const { return listener_.accepted(); }

 private:
  void handshake(int fd) {
    while (!ready_) std::this_thread::yield();
    SSL* ssl = SSL_new(ctx_.get());
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      char buf[512];
      if (SSL_read(ssl, buf, sizeof buf) > 0) ++requests_;
    }
    SSL_free(ssl);
  }
  struct CtxFree {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
  };
  std::atomic<bool> ready_{false};
  std::unique_ptr<SSL_CTX, CtxFree> ctx_;
  std::atomic<int> requests_{0};
  RawListener listener_;  // last: its thread stops before the context goes
};

TEST_F(Attempts, ACertificateThatDoesNotVerifyIsSaidSo) {
  loopback::isolateProxySettings();  // both routes reach it
  UntrustedTls tls;
  prefs::domain().set("server", "https://127.0.0.1:" + std::to_string(tls.port()));
  auto result = api::requestSync("/api/app/version", "GET", std::nullopt, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<APIError>(result));
  const auto& error = std::get<APIError>(result);
  EXPECT_EQ(error.status, 0);
  EXPECT_EQ(error.code, "certificate");
  EXPECT_EQ(error.message, api::certificateMessage("127.0.0.1"));
  EXPECT_NE(error.message, api::offlineMessage("127.0.0.1"));
}

}  // namespace
