// After the machine wakes (logind's PrepareForSleep(false), from a stand-in on a private system
// bus), the page asks the service for itself: an answer leaves it be, none reloads it.
#include <gio/gio.h>
#include <stdlib.h>

#include "gui/CabinetFixture.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using cabinettest::CabinetTest;

// A bus daemon of the test's own as the system bus (nothing on it but the stand-in).
class SystemBus {
 public:
  SystemBus() {
    const char* argv[] = {"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                                  &pid_, nullptr, &out, nullptr, nullptr))
      return;
    char c = 0;
    while (::read(out, &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out);
  }
  ~SystemBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  GPid pid_ = 0;
  std::string address_;
};

// Owns logind's name on the bus and sends its signals.
class LogindStandIn {
 public:
  explicit LogindStandIn(const std::string& address) {
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!connection_) return;
    GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.login1", 0u), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
  }
  ~LogindStandIn() {
    if (connection_) g_object_unref(connection_);
  }
  void prepareForSleep(bool sleeping) {
    g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  "PrepareForSleep", g_variant_new("(b)", gboolean(sleeping)), nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }
  bool ok() const { return connection_ != nullptr; }

 private:
  GDBusConnection* connection_ = nullptr;
};

TEST_F(CabinetTest, AfterTheWakeAPageThatCannotReachTheServiceIsReloaded) {
  SystemBus system;
  ASSERT_FALSE(system.address().empty());
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", system.address().c_str(), 1);
  LogindStandIn logind(system.address());
  ASSERT_TRUE(logind.ok());
  open();
  ASSERT_TRUE(waitLoaded());

  // The service answers: the page is left as it is. (The view hears the bus once its
  // subscription is in: the wake is told until the page's question reaches the service.)
  bool asked = false;
  for (int i = 0; i < 20 && !asked; ++i) {
    logind.prepareForSleep(false);
    asked = pumpUntil([&] { return server.count("/app") >= 2; }, 0.5);
  }
  ASSERT_TRUE(asked) << "the page did not ask the service after the wake";
  pumpPending();
  loop->advance(CabinetView::kWakeAnswerSeconds + 1);
  pumpPending();
  EXPECT_EQ(finished, 1u) << "reloaded though the service answered";
  EXPECT_FALSE(view->offlineShown());

  // Going to sleep does not ask; a wake with the service gone reloads, which shows the banner.
  logind.prepareForSleep(true);
  server.stop();
  logind.prepareForSleep(false);
  ASSERT_TRUE(pumpUntil([&] { return view->offlineShown(); })) << "no reload after the wake";
}

}  // namespace
