// The file manager facade on a real session bus: ShowItems when a file manager answers, else
// the folder is opened with the default handler.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "gui/CabinetFixture.h"
#include "platform/linux/DBusFileManager.h"

namespace cabinettest {
namespace {

// A stand-in file manager on the session bus that records what it is asked to show.
class FakeFileManagerService {
 public:
  // Filled from the bus callback while the main loop runs, so a test must pump before reading it.
  std::vector<std::string> items;
  std::string startupId;
  // Becomes true when the bus grants the name. The request made in the constructor is
  // asynchronous, so a new object does not own it yet.
  bool owned = false;

  FakeFileManagerService() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'>"
        "<method name='ShowItems'><arg type='as' name='uris' direction='in'/>"
        "<arg type='s' name='startupId' direction='in'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {&FakeFileManagerService::call, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a caller that finds the name also
    // finds the object. The bare this passed here and below stays valid because the destructor
    // undoes both registrations.
    object_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable,
                                                this, nullptr, nullptr);
    // The registration holds its own reference to the interface description, so the parsed node
    // can be released.
    g_dbus_node_info_unref(node);
    name_ = g_bus_own_name_on_connection(
        bus_, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
        +[](GDBusConnection*, const char*, gpointer self) { static_cast<FakeFileManagerService*>(self)->owned = true; },
        nullptr, this, nullptr);
  }
  ~FakeFileManagerService() {
    // Undone in reverse: first the name, so no new caller is drawn here, then the object, and last
    // the reference to the connection.
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(bus_, object_);
    g_object_unref(bus_);
  }

 private:
  static void call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
                   GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeFileManagerService*>(data);
    if (g_strcmp0(method, "ShowItems") == 0) {
      GVariantIter* uris = nullptr;
      const char* startup = nullptr;
      // The & in the format borrows the string from params, so startup is not freed; the iterator
      // is a new object and is freed below.
      g_variant_get(params, "(as&s)", &uris, &startup);
      const char* uri = nullptr;
      while (g_variant_iter_next(uris, "&s", &uri)) self->items.push_back(uri);
      g_variant_iter_free(uris);
      self->startupId = startup;
    }
    // Each invocation has to be completed, or the caller would wait until its timeout. The method
    // declares no output, so the reply is empty.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GDBusConnection* bus_ = nullptr;
  guint object_ = 0, name_ = 0;
};

TEST(CabinetFileManagerTest, ShowsTheItemOverTheBusElseOpensItsFolder) {
  auto launcher = std::make_shared<RecordingLauncher>();
  DBusFileManager manager(launcher);
  // The space and the Cyrillic letters make the path differ from its URI, so missing
  // percent-encoding would show in both halves of the test.
  const std::filesystem::path file = "/tmp/quorix downloads/отчёт 2.pdf";

  manager.showItem(file);  // nobody owns the name on this bus yet
  ASSERT_TRUE(pumpUntil([&] { return !launcher->opened.empty(); }));
  EXPECT_EQ(launcher->opened, std::vector<std::string>{"file:///tmp/quorix%20downloads"});

  FakeFileManagerService service;
  // Without this wait the next call could still find the name unowned and open the folder again.
  ASSERT_TRUE(pumpUntil([&] { return service.owned; }));
  manager.showItem(file);
  ASSERT_TRUE(pumpUntil([&] { return !service.items.empty(); }));
  // Each Cyrillic letter is two bytes in UTF-8 and so two escapes: the first letter becomes
  // %D0%BE, and the space before the 2 becomes %20.
  EXPECT_EQ(service.items,
            std::vector<std::string>{"file:///tmp/quorix%20downloads/%D0%BE%D1%82%D1%87%D1%91%D1%82%202.pdf"});
  EXPECT_EQ(service.startupId, "");
  // Lets a fallback that was still on its way reach the launcher, so the count of one covers late
  // calls too.
  pumpPending();
  EXPECT_EQ(launcher->opened.size(), 1u) << "no folder opened when the file manager answers";
}

}  // namespace
}  // namespace cabinettest
