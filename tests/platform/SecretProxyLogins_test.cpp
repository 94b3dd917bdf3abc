// Proxy logins in the desktop's secret store: a real Secret Service (gnome-keyring with a
// keyring made for the test, unlocked) on a bus of its own.
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/linux/SecretProxyLogins.h"
#include <gio/gio.h>
#include "support/TempHome.h"

namespace {

class SecretStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/gnome-keyring-daemon")) GTEST_SKIP() << "no gnome-keyring-daemon";
    dir_ = TempHome::makeDir("keyring");
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::create_directories(dir_ / "run");
    std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
    std::ofstream(dir_ / "unlock") << "throwaway-keyring";
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", g_test_dbus_get_bus_address(bus_), 1);
    // The daemon in the foreground, as this test's child, with the keyring's password on its input.
    daemon_ = ::fork();
    if (daemon_ == 0) {
      int in = ::open((dir_ / "unlock").c_str(), O_RDONLY);
      int out = ::open((dir_ / "daemon.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
      ::execl("/usr/bin/gnome-keyring-daemon", "gnome-keyring-daemon", "--unlock", "--components=secrets",
              "--foreground", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(daemon_, 0);
    // Ready once its keyring takes an item (made and unlocked after the start; on a busy
    // machine a moment later).
    SecretProxyLogins store;
    bool ready = false;
    for (int i = 0; i < 200 && !(ready = store.remember("probe:1", {"probe", "probe"})); ++i) g_usleep(50 * 1000);
    store.forget("probe:1");
    std::ifstream log(dir_ / "daemon.log");
    ASSERT_TRUE(ready) << "no keyring: " << std::string(std::istreambuf_iterator<char>(log), {});
  }
  void TearDown() override {
    // The store keeps its connection for the process: the bus is stopped without waiting for
    // it (and the daemon ends with the bus).
    secret_service_disconnect();
    // (Its object is left to the process's end: letting it go would wait all the same.)
    if (bus_) g_test_dbus_stop(bus_);
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  GTestDBus* bus_ = nullptr;
  pid_t daemon_ = -1;
};

TEST_F(SecretStoreTest, RemembersOneLoginPerProxyAndForgetsIt) {
  SecretProxyLogins store;
  EXPECT_FALSE(store.find("proxy.corp:3128"));
  ASSERT_TRUE(store.remember("proxy.corp:3128", {"operator", "first"}));
  ASSERT_TRUE(store.remember("proxy.corp:3128", {"operator2", "second"}));
  ASSERT_TRUE(store.remember("other.corp:8080", {"someone", "third"}));
  EXPECT_EQ(store.find("proxy.corp:3128"), (proxylogins::Login{"operator2", "second"}));
  EXPECT_EQ(store.find("other.corp:8080"), (proxylogins::Login{"someone", "third"}));
  store.forget("proxy.corp:3128");
  EXPECT_FALSE(store.find("proxy.corp:3128"));
  EXPECT_TRUE(store.find("other.corp:8080"));
}

}  // namespace
