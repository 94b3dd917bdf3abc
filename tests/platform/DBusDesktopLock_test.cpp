// The desktop's lock and idle time over D-Bus, against stand-ins of the screen savers, GNOME's
// idle monitor and logind on a private bus.
#include "platform/linux/DBusDesktopLock.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/PrivateBus.h"
#include "support/Pump.h"

namespace {

// One connection to the bus that owns `name` and answers the methods given, by their name.
class FakeService {
 public:
  using Answer = std::function<GVariant*()>;
  // Exports the object before asking for the name, so a client that sees the name appear can call
  // the methods at once. The constructor returns after pumping the main loop for the name, which
  // lets a test use the service on the next line. GLib's callbacks hold the raw `this`, so the
  // object has to stay where it was built.
  FakeService(const std::string& address, const char* name, const char* path, const char* xml,
              std::map<std::string, Answer> answers)
      : answers_(std::move(answers)) {
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {&FakeService::call, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection_, path, node->interfaces[0], &vtable, this,
                                                      nullptr, nullptr);
    // The registration holds its own reference to the interface description.
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(connection_, name, G_BUS_NAME_OWNER_FLAGS_NONE, &FakeService::acquired,
                                          nullptr, this, nullptr);
    pumpUntil([this] { return owned_; }, 10);
  }
  // Undoes the constructor in reverse: the name goes first, then the object, then the connection.
  // The final pump handles what is already queued in the main loop.
  ~FakeService() {
    g_bus_unown_name(owner_);
    g_dbus_connection_unregister_object(connection_, registration_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    pumpPending();
  }
  void emit(const char* path, const char* interface, const char* signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(connection_, nullptr, path, interface, signal, parameters, nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }
  // Counts method calls that reach the handler, including those answered with an error.
  int calls = 0;

 private:
  static void acquired(GDBusConnection*, const gchar*, gpointer self) { static_cast<FakeService*>(self)->owned_ = true; }
  // GLib takes a plain function, so the instance comes back through `data`. A method declared in
  // the XML but absent from `answers_` gets an error reply at once, so the caller need not wait
  // for a timeout. An answer is a function because each reply consumes a newly built variant,
  // which has to be a tuple matching the declared out arguments.
  static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                   GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeService*>(data);
    ++self->calls;
    auto it = self->answers_.find(method);
    if (it == self->answers_.end())
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no");
    else
      g_dbus_method_invocation_return_value(invocation, it->second());
  }

  std::map<std::string, Answer> answers_;
  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0, owner_ = 0;
  bool owned_ = false;
};

constexpr const char* kScreenSaverXml =
    "<node><interface name='org.freedesktop.ScreenSaver'><method name='GetSessionIdleTime'>"
    "<arg type='u' direction='out'/></method><signal name='ActiveChanged'><arg type='b'/></signal>"
    "</interface></node>";
constexpr const char* kGnomeScreenSaverXml =
    "<node><interface name='org.gnome.ScreenSaver'><signal name='ActiveChanged'><arg type='b'/></signal>"
    "</interface></node>";
// This idle time is a 64-bit count of milliseconds, while the screen saver's above is a 32-bit
// count of seconds.
constexpr const char* kMutterXml =
    "<node><interface name='org.gnome.Mutter.IdleMonitor'><method name='GetIdletime'>"
    "<arg type='t' direction='out'/></method></interface></node>";
constexpr const char* kLogindXml =
    "<node><interface name='org.freedesktop.login1.Manager'><method name='GetSession'>"
    "<arg type='s' direction='in'/><arg type='o' direction='out'/></method></interface></node>";
constexpr const char* kSession = "/org/freedesktop/login1/session/_32";

// Turns the asynchronous answer into a return value by pumping the main loop. `answered` is kept
// apart from `idle`, because an empty optional is itself a valid answer and must not be taken for
// one still to come.
std::optional<double> idleOf(DesktopLock& lock) {
  bool answered = false;
  std::optional<double> idle;
  lock.idleSeconds([&](std::optional<double> seconds) {
    answered = true;
    idle = seconds;
  });
  EXPECT_TRUE(pumpUntil([&] { return answered; }));
  return idle;
}

// Walks one lock through each source in turn and keeps a running total. Signals that must be
// ignored are sent just before one that must count, so that once the second has arrived the first
// has been dealt with too.
TEST(DesktopLockTest, TheScreenSaversAndTheSessionsLockAllLock) {
  PrivateBus session, system;
  FakeService screenSaver(session.address(), "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                          kScreenSaverXml, {});
  FakeService gnome(session.address(), "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", kGnomeScreenSaverXml, {});
  FakeService logind(system.address(), "org.freedesktop.login1", "/org/freedesktop/login1", kLogindXml,
                     {{"GetSession", [] { return g_variant_new("(o)", kSession); }}});
  DBusDesktopLock lock(session.address(), system.address());
  int locks = 0, wakes = 0;
  std::vector<DesktopLock::Cause> causes;
  lock.watch([&](DesktopLock::Cause cause) {
    ++locks;
    causes.push_back(cause);
  });
  auto wake = lock.watchWake([&] { ++wakes; });
  // The lock has asked logind for its session; the reply may still be on its way.
  ASSERT_TRUE(pumpUntil([&] { return logind.calls == 1; }));
  idleOf(lock);  // a round trip on the session bus: its subscriptions are in place

  screenSaver.emit("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
                   g_variant_new("(b)", TRUE));
  ASSERT_TRUE(pumpUntil([&] { return locks == 1; }));
  // Turning off must not lock. An extra count caused by it would show in the exact total of 4
  // checked further down.
  screenSaver.emit("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
                   g_variant_new("(b)", FALSE));
  gnome.emit("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", g_variant_new("(b)", TRUE));
  ASSERT_TRUE(pumpUntil([&] { return locks == 2; }));
  // The session's own subscription follows logind's answer: its Lock is sent until heard.
  bool heard = false;
  // A signal sent before the subscription exists is lost for good, hence the repeats, each with a
  // short wait.
  for (int i = 0; i < 20 && !heard; ++i) {
    logind.emit(kSession, "org.freedesktop.login1.Session", "Lock", nullptr);
    heard = pumpUntil([&] { return locks == 3; }, 0.5);
  }
  ASSERT_TRUE(heard);
  // Signals of one sender arrive in order: the other session's Lock is heard before this one's.
  logind.emit("/org/freedesktop/login1/session/_99", "org.freedesktop.login1.Session", "Lock", nullptr);
  logind.emit(kSession, "org.freedesktop.login1.Session", "Lock", nullptr);
  // Waits with >= so that one lock too many ends the wait, then drains the loop and lets the exact
  // comparison report it.
  ASSERT_TRUE(pumpUntil([&] { return locks >= 4; }));
  pumpPending();
  EXPECT_EQ(locks, 4) << "the screen saver turning off and another session's lock do not lock";
  // The machine going to sleep locks; waking up does not, and is told as the wake.
  logind.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
              g_variant_new("(b)", FALSE));
  // Going to sleep is sent after waking up, so when the fifth lock is seen the wake has already
  // been handled and can be counted.
  logind.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
              g_variant_new("(b)", TRUE));
  ASSERT_TRUE(pumpUntil([&] { return locks >= 5; }));
  pumpPending();
  EXPECT_EQ(locks, 5);
  EXPECT_EQ(wakes, 1);
  using Cause = DesktopLock::Cause;
  EXPECT_EQ(causes, (std::vector<Cause>{Cause::screen, Cause::screen, Cause::screen, Cause::screen, Cause::sleep}))
      << "only the sleep is told as the sleep";
  // A cut connection hears no more wakes.
  wake.disconnect();
  logind.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
              g_variant_new("(b)", FALSE));
  // The sleep serves as a marker again: the sixth lock proves that the wake before it went by
  // unheard.
  logind.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
              g_variant_new("(b)", TRUE));
  ASSERT_TRUE(pumpUntil([&] { return locks >= 6; }));
  pumpPending();
  EXPECT_EQ(wakes, 1);
}

// The same lock object is asked while services come and go, so the source has to be chosen anew
// for each question. With both services present the answer is 90500 ms / 1000 = 90.5, not the
// screen saver's 42, which shows that GNOME's monitor is preferred.
TEST(DesktopLockTest, IdleTimeFromGnomeElseTheScreenSaverElseNothing) {
  PrivateBus session, system;
  DBusDesktopLock lock(session.address(), system.address());
  EXPECT_EQ(idleOf(lock), std::nullopt);
  {
    FakeService screenSaver(session.address(), "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                            kScreenSaverXml, {{"GetSessionIdleTime", [] { return g_variant_new("(u)", 42u); }}});
    EXPECT_EQ(idleOf(lock), 42.0);
    FakeService mutter(session.address(), "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                       kMutterXml, {{"GetIdletime", [] { return g_variant_new("(t)", guint64(90500)); }}});
    EXPECT_EQ(idleOf(lock), 90.5);
  }
  EXPECT_EQ(idleOf(lock), std::nullopt);
}

// Neither address can be connected to. Watching must still be possible, and the idle callback must
// still be called, with no value, or `idleOf` would fail while waiting.
TEST(DesktopLockTest, NoBusesAtAllIsNoFailure) {
  DBusDesktopLock lock("unix:path=/nonexistent/bus", "unix:path=/nonexistent/system");
  lock.watch([](DesktopLock::Cause) {});
  EXPECT_EQ(idleOf(lock), std::nullopt);
}

}  // namespace
