// The desktop's notification permission: the per-application switch in GSettings and the
// notification service on a private session bus.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <stdlib.h>

#include "platform/linux/DesktopNotificationPermission.h"
#include "support/FakeNotificationServer.h"
#include "support/PrivateBus.h"
#include "support/Pump.h"
#include "support/TempHome.h"

namespace {

using Status = NotificationStatus;
constexpr const char* kId = "ru.quorix.Quorix";

// The default source is null on a system without any compiled schemas, so it is checked before the
// lookup. TRUE extends the search to the parent sources, which cover the other data folders.
bool schemaInstalled() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.notifications.application", TRUE) : nullptr;
  if (schema) g_settings_schema_unref(schema);
  return schema != nullptr;
}

// Call this only where schemaInstalled() holds, because the lookup is used unchecked. The schema
// has no fixed path, so the application's own path is given when the settings object is made.
void setSwitch(const std::string& applicationId, bool on) {
  GSettingsSchema* schema = g_settings_schema_source_lookup(g_settings_schema_source_get_default(),
                                                            "org.gnome.desktop.notifications.application", TRUE);
  GSettings* settings =
      g_settings_new_full(schema, nullptr, DesktopNotificationPermission::settingsPath(applicationId).c_str());
  g_settings_set_boolean(settings, "enable", on);
  // GSettings writes are asynchronous, so this waits until the value has reached the backend.
  g_settings_sync();
  g_object_unref(settings);
  g_settings_schema_unref(schema);
}

// The answer must come later through the main loop, never inside status() itself, so callers can
// finish their own work first. An empty result means that nothing came within 15 seconds.
std::optional<Status> statusOf(NotificationPermission& permission) {
  std::optional<Status> answer;
  permission.status([&](Status s) { answer = s; });
  EXPECT_FALSE(answer) << "answered inside the call";
  pumpUntil([&] { return answer.has_value(); }, 15);
  return answer;
}

std::optional<bool> requestOf(NotificationPermission& permission) {
  std::optional<bool> answer;
  permission.request([&](bool granted) { answer = granted; });
  pumpUntil([&] { return answer.has_value(); }, 15);
  return answer;
}

class NotificationPermissionTest : public testing::Test {
 protected:
  // GIO picks its settings backend once per process, so the variable has to be set before the
  // first test creates a settings object.
  static void SetUpTestSuite() {
    // Writes stay in this process; nothing of the machine's settings is read.
    setenv("GSETTINGS_BACKEND", "memory", 1);
  }
};

// The id is lowercased and each run of other characters, underscores included, becomes one hyphen:
// "a..b--c" gives "a-b-c", not "a--b--c".
TEST_F(NotificationPermissionTest, TheSwitchLivesWhereGnomeShellLooksForIt) {
  struct Case {
    const char* id;
    const char* path;
  };
  const Case cases[] = {
      {"ru.quorix.Quorix", "/org/gnome/desktop/notifications/application/ru-quorix-quorix/"},
      {"ru.quorix.Quorix.P776f726b", "/org/gnome/desktop/notifications/application/ru-quorix-quorix-p776f726b/"},
      {"org.example.My_App", "/org/gnome/desktop/notifications/application/org-example-my-app/"},
      {"a..b--c", "/org/gnome/desktop/notifications/application/a-b-c/"},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopNotificationPermission::settingsPath(c.id), c.path);
}

TEST_F(NotificationPermissionTest, NoServiceSaysSo) {
  PrivateBus bus;
  DesktopNotificationPermission permission(kId, bus.address());
  EXPECT_EQ(statusOf(permission), Status::noService);
  // Asking without a service ends in a plain refusal, and the callback still runs.
  EXPECT_EQ(requestOf(permission), false);
}

TEST_F(NotificationPermissionTest, NoBusAtAllIsNoService) {
  DesktopNotificationPermission permission(kId, "unix:path=" + (TempHome::root() / "no-bus").string());
  EXPECT_EQ(statusOf(permission), Status::noService);
}

TEST_F(NotificationPermissionTest, AnAnsweringServiceMeansAuthorized) {
  PrivateBus bus;
  FakeNotificationServer server(bus.address());
  ASSERT_TRUE(server.owned());
  DesktopNotificationPermission permission(kId, bus.address());
  EXPECT_EQ(statusOf(permission), Status::authorized);
  EXPECT_EQ(requestOf(permission), true);
  // One question for status() and one for request(): the first answer is not kept for the second.
  EXPECT_EQ(server.questions(), 2);
}

TEST_F(NotificationPermissionTest, TheSwitchOffMeansDeniedEvenWithAService) {
  ASSERT_TRUE(schemaInstalled()) << "no GNOME notification schema: scripts/install-deps.sh installs it";
  PrivateBus bus;
  FakeNotificationServer server(bus.address());
  DesktopNotificationPermission permission(kId, bus.address());
  // A switch that was never written counts as on, which is the starting point for the change
  // below.
  EXPECT_TRUE(DesktopNotificationPermission::switchOn(kId));
  setSwitch(kId, false);
  EXPECT_FALSE(DesktopNotificationPermission::switchOn(kId));
  // The service is up and would answer, yet the switch decides first.
  EXPECT_EQ(statusOf(permission), Status::denied);
  EXPECT_EQ(requestOf(permission), false);
  // Another application's switch is its own.
  EXPECT_TRUE(DesktopNotificationPermission::switchOn("ru.quorix.Quorix.Pwork"));
  // Turning the switch back on shows that the same object reads it anew each time. It also leaves
  // the value on for later tests, as the memory backend lasts as long as the process.
  setSwitch(kId, true);
  EXPECT_EQ(statusOf(permission), Status::authorized);
}

TEST_F(NotificationPermissionTest, WithoutTheSchemaThereIsNoSwitch) {
  // Only this process: no schema folder at all.
  auto empty = TempHome::makeDir("no-schemas");
  setenv("XDG_DATA_DIRS", empty.c_str(), 1);
  setenv("GSETTINGS_SCHEMA_DIR", empty.c_str(), 1);
  // GIO builds its default schema source once per process, so the empty folders count only if
  // nothing has looked up a schema before. This test therefore needs a process of its own, and the
  // assertion stops it otherwise.
  ASSERT_FALSE(schemaInstalled());
  // A desktop without the schema has no switch to turn off, so it counts as on and the service
  // alone decides.
  EXPECT_TRUE(DesktopNotificationPermission::switchOn(kId));
  PrivateBus bus;
  FakeNotificationServer server(bus.address());
  DesktopNotificationPermission permission(kId, bus.address());
  EXPECT_EQ(statusOf(permission), Status::authorized);
}

}  // namespace
