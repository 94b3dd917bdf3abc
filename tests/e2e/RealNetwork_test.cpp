// The client on real networks, each test in a network namespace of its own: nginx as the
// service's TLS front with certificates of the test's own authority, tinyproxy as the
// desktop's proxy. Judged by what the operator reads in the window and by what reaches the
// service.
#include <gtest/gtest.h>

#include "e2e/Journey.h"
#include "e2e/Network.h"

namespace {

using e2e::contains;
using e2e::waitFor;
namespace net = e2e::net;

constexpr const char* kPin = "1357";
constexpr const char* kServer = "https://quorix.test";

class RealNetwork : public e2e::Journey {
 protected:
  void SetUp() override {
    const std::string why = net::isolate();
    if (!why.empty()) GTEST_SKIP() << "no private network namespace: " << why;
    for (const char* tool : {"/usr/sbin/nginx", "/usr/bin/tinyproxy", "/usr/bin/openssl"})
      if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
    netDir = TempHome::makeDir("e2e-net");
    authority = std::make_unique<net::Authority>(netDir, "ca", "Quorix Test CA");
    ASSERT_TRUE(authority->ok());
    // The client trusts the test's authority alone, and only inside this namespace.
    ASSERT_TRUE(net::bindOver(authority->pem(), net::kBundle)) << std::strerror(errno);
    net::writeFile(netDir / "hosts", clientHosts());
    ASSERT_TRUE(net::bindOver(netDir / "hosts", net::kHosts)) << std::strerror(errno);
    Journey::SetUp();
    front = std::make_unique<net::TlsFront>(netDir, service->port());
    ASSERT_TRUE(front->start(authority->issue("good", "quorix.test"))) << front->log();
    client->defaults({"write", "server", "-string", kServer});
    client->defaults({"write", "launchAsked", "-bool", "true"});  // no setup card over the banner
    // No desktop settings of the machine's: the proxy, if any, is the environment's.
    client->setEnv({{"GSETTINGS_BACKEND", "memory"},
                    {"GIO_USE_PROXY_RESOLVER", "libproxy"},
                    {"XDG_CURRENT_DESKTOP", ""},
                    {"DESKTOP_SESSION", ""},
                    {"http_proxy", ""},
                    {"HTTP_PROXY", ""},
                    {"https_proxy", ""},
                    {"HTTPS_PROXY", ""},
                    {"all_proxy", ""},
                    {"ALL_PROXY", ""},
                    {"no_proxy", ""},
                    {"NO_PROXY", ""}});
  }
  void TearDown() override {
    if (client && HasFailure()) std::fprintf(stderr, "%s\n", files::read(client->home() / "client.log").value_or("").c_str());
    front.reset();
    Journey::TearDown();
    if (!netDir.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(netDir, ec);
    }
  }
  virtual std::string clientHosts() const { return "127.0.0.1 localhost quorix.test\n"; }

  std::string screen() { return client->ask("texts").value_or(""); }
  // Waits until the window shows `text` (a whole banner line or more).
  bool showsSoon(const std::string& text, double seconds = 30) {
    return waitFor([&] { return contains(screen(), text); }, seconds);
  }
  // The cabinet page's loads that reached the service.
  int pageLoads() {
    int n = 0;
    const auto log = service->get("/dev/requests");
    for (const auto& r : log["requests"]) n += r.value("path", "") == "/app";
    return n;
  }
  // What the operator's folders got (the client's own data and caches aside).
  std::string savedFiles() {
    std::string out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(home / "home", ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (it->is_directory() && (name == ".local" || name == ".cache" || name == ".config")) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) out += it->path().string() + "\n";
    }
    return out;
  }
  // The client again, with the stored sign-in, up to the cabinet's load after the PIN.
  void restartAndUnlock() {
    client->stop();
    service->del("/dev/requests");
    client->start();
    waitForStep("Введите ПИН-код");
    ASSERT_TRUE(client->send(std::string("type:") + kPin + "\n"));
  }

  std::filesystem::path netDir;
  std::unique_ptr<net::Authority> authority;
  std::unique_ptr<net::TlsFront> front;
};

TEST_F(RealNetwork, CertificateProblemsAreNamedAndNeverAccepted) {
  // A trusted certificate: the sign-in and the cabinet, both through the TLS front.
  signInWithNewPin(kPin);
  net::Authority rogue(netDir, "rogue-ca", "Rogue CA");
  struct Case {
    const char* name;
    net::Authority::Issued certificate;
    std::string banner;
  };
  const std::string lead = "Сертификат quorix.test не прошёл проверку: ";
  std::vector<Case> cases{
      {"unknown authority", rogue.issue("rogue", "quorix.test"), lead + "он выдан неизвестным центром сертификации"},
      {"expired", authority->issue("expired", "quorix.test", "20200101000000Z", "20200201000000Z"),
       lead + "срок его действия истёк"},
      {"wrong name", authority->issue("other", "other.test"), lead + "он выдан для другого имени"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(front->start(c.certificate)) << front->log();
    restartAndUnlock();
    ASSERT_TRUE(showsSoon(c.banner)) << screen();
    const std::string shown = screen();
    EXPECT_TRUE(contains(shown, "Повторяем каждые 5 секунд…")) << shown;
    EXPECT_FALSE(contains(shown, "VPN")) << shown;
    // Retried, and never let through: no page reached the service.
    const int refused = front->refusedHandshakes();
    ASSERT_TRUE(waitFor([&] { return front->refusedHandshakes() > refused; }, 15)) << front->log();
    EXPECT_TRUE(showsSoon(c.banner)) << screen();
    EXPECT_EQ(pageLoads(), 0);
  }
  // The good certificate back: the next retry opens the cabinet by itself.
  ASSERT_TRUE(front->start(authority->issue("good-again", "quorix.test"))) << front->log();
  waitForCabinet();
  EXPECT_FALSE(contains(screen(), "Повторяем каждые 5 секунд…")) << screen();
}

// The service's name leads nowhere straight from the client; the proxy reaches it.
class RealProxy : public RealNetwork {
 protected:
  void SetUp() override {
    RealNetwork::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    proxy = std::make_unique<net::Proxy>(netDir, "127.0.0.1 localhost quorix.test\n");
    client->setEnv({{"https_proxy", "http://proxy.test:8888"}, {"HTTPS_PROXY", "http://proxy.test:8888"}});
  }
  void TearDown() override {
    proxy.reset();
    RealNetwork::TearDown();
  }
  std::string clientHosts() const override { return "127.0.0.1 localhost proxy.test\n127.0.0.2 quorix.test\n"; }

  std::unique_ptr<net::Proxy> proxy;
};

TEST_F(RealProxy, TheCabinetSaysWhichProxyFailedAndHow) {
  ASSERT_TRUE(proxy->start(net::Proxy::Mode::pass, "")) << proxy->log();
  signInWithNewPin(kPin);  // the sign-in's second attempt and the cabinet, through the proxy

  // A proxy that refuses the service: its answer is neither a page nor a download.
  ASSERT_TRUE(proxy->start(net::Proxy::Mode::deny, "quorix.test")) << proxy->log();
  restartAndUnlock();
  const std::string refused = "Прокси proxy.test:8888 отказал в соединении с quorix.test";
  ASSERT_TRUE(showsSoon(refused)) << screen() << "\n" << proxy->log();
  const int asked = proxy->requests();  // a retry meets the same refusal
  ASSERT_TRUE(waitFor([&] { return proxy->requests() > asked; }, 15)) << proxy->log();
  ASSERT_TRUE(showsSoon(refused)) << screen();
  std::string shown = screen();
  EXPECT_TRUE(contains(shown, refused)) << shown;
  EXPECT_FALSE(contains(shown, "Не удалось загрузить")) << shown;
  EXPECT_EQ(savedFiles(), "") << "the proxy's answer was saved";
  EXPECT_FALSE(contains(shown, "VPN")) << shown;
  EXPECT_EQ(pageLoads(), 0);

  // The proxy gone: unreachable through it, with no advice about a VPN.
  proxy->stop();
  restartAndUnlock();
  const std::string unreachable = "Не удаётся связаться с quorix.test через прокси proxy.test:8888";
  ASSERT_TRUE(showsSoon(unreachable)) << screen();
  EXPECT_FALSE(contains(screen(), "VPN")) << screen();

  // Back: the next retry opens the cabinet.
  ASSERT_TRUE(proxy->start(net::Proxy::Mode::pass, "")) << proxy->log();
  waitForCabinet();
  EXPECT_GE(pageLoads(), 1) << service->get("/dev/requests").dump();
}

TEST_F(RealProxy, TheSignInNamesAProxysRefusal) {
  ASSERT_TRUE(proxy->start(net::Proxy::Mode::deny, "quorix.test")) << proxy->log();
  client->start();
  waitForFocusedField();
  ASSERT_TRUE(client->send("type:operator@example.com\nkey:return\n"));
  const std::string refused = "Прокси proxy.test:8888 не пропустил соединение с quorix.test";
  ASSERT_TRUE(showsSoon(refused)) << screen() << "\n" << proxy->log();
  EXPECT_FALSE(contains(screen(), "не ответил вовремя")) << screen();
  EXPECT_TRUE(service->latestCode("operator@example.com").empty()) << "the request got through";
}

}  // namespace

namespace {

// The proxy asks for a password; the desktop's secret store is a real one, with a keyring
// made for the test. Typed and clicked as the operator does: the suite has the display to
// itself.
class PointerProxyLogin : public RealProxy {
 protected:
  void SetUp() override {
    RealProxy::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!std::filesystem::exists("/usr/bin/gnome-keyring-daemon")) GTEST_SKIP() << "no gnome-keyring-daemon";
    auto keyring = netDir / "keyring";
    std::filesystem::create_directories(keyring / "data");
    std::filesystem::create_directories(keyring / "run");
    std::filesystem::permissions(keyring / "run", std::filesystem::perms::owner_all);
    net::writeFile(keyring / "unlock", "throwaway-keyring");
    auto env = desktop->env();
    env["XDG_DATA_HOME"] = (keyring / "data").string();
    env["XDG_RUNTIME_DIR"] = (keyring / "run").string();
    secrets = std::make_unique<e2e::Child>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec /usr/bin/gnome-keyring-daemon --unlock --components=secrets --foreground < \"$0\"",
                                 (keyring / "unlock").string()},
        env, keyring / "daemon.log");
    ASSERT_TRUE(waitFor([&] {
      return desktop->run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                           "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                           "org.freedesktop.secrets"})
          .out.find("true") != std::string::npos;
    }, 10)) << files::read(keyring / "daemon.log").value_or("");
  }
  void TearDown() override {
    secrets.reset();
    RealProxy::TearDown();
  }
  std::string remembered() {
    return desktop->run({"/usr/bin/secret-tool", "lookup", "proxy", "proxy.test:8888"}).out;
  }
  std::string clientLog() { return files::read(client->home() / "client.log").value_or(""); }

  std::unique_ptr<e2e::Child> secrets;
};

TEST_F(PointerProxyLogin, TheProxysPasswordIsAskedOnceAndRemembered) {
  ASSERT_TRUE(proxy->start(net::Proxy::Mode::pass, "")) << proxy->log();
  signInWithNewPin(kPin);
  ASSERT_TRUE(proxy->start(net::Proxy::Mode::password, "")) << proxy->log();
  restartAndUnlock();
  const std::string asks = "Прокси proxy.test:8888 просит имя пользователя и пароль.";
  ASSERT_TRUE(showsSoon(asks)) << screen() << "\n" << proxy->log();

  // Escape: no login, the banner says what is missing, and the retries do not ask again.
  client->press("Escape");
  const std::string missing = "Прокси proxy.test:8888 требует имя пользователя и пароль";
  ASSERT_TRUE(showsSoon(missing)) << screen();
  // Nothing to wait for: no retry may come within a retry's period.
  const int asked = proxy->requests();
  std::this_thread::sleep_for(std::chrono::seconds(6));
  EXPECT_FALSE(contains(screen(), asks)) << screen();
  EXPECT_EQ(proxy->requests(), asked) << proxy->log();
  EXPECT_EQ(pageLoads(), 0);

  // The operator's reload asks again; the login with «Запомнить» opens the cabinet.
  client->activateAction("reload");
  ASSERT_TRUE(showsSoon(asks)) << screen();
  waitForFocusedField();
  ASSERT_TRUE(client->send(std::string("type:") + net::Proxy::kUser + "\nkey:return\n"));
  ASSERT_TRUE(client->send(std::string("type:") + net::Proxy::kPassword + "\n"));
  ASSERT_TRUE(client->click("Запомнить"));
  ASSERT_TRUE(client->click("Войти"));
  waitForCabinet();
  EXPECT_GE(pageLoads(), 1);
  ASSERT_TRUE(waitFor([&] { return remembered() == net::Proxy::kPassword; }, 10)) << remembered();

  // The next start takes the remembered login without a word.
  restartAndUnlock();
  waitForCabinet();
  EXPECT_FALSE(contains(screen(), asks)) << screen();
  EXPECT_GE(pageLoads(), 1);
  EXPECT_FALSE(contains(clientLog(), net::Proxy::kPassword)) << "the password in the log";
}

}  // namespace
