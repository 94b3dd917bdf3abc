// The status icon against a panel's watcher of the test's own on a private session bus: what
// the panel reads, what its clicks do, and the menu it shows.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/linux/StatusNotifierItem.h"
#include "support/FakeStatusNotifierWatcher.h"
#include "support/Language.h"
#include "support/PrivateBus.h"
#include "support/Pump.h"

namespace {

// Exercises the status icon from the panel's side of a private session bus. In a typical test a
// fake watcher starts, the item registers with it, and a Panel uses the registered bus name to
// read properties, call methods and record signals. Setters on the item change what the panel
// reads, and clicks sent by the panel come back as counted callbacks. Item, watcher and panel
// share one main loop, which has to be pumped for anything to arrive. A panel must be listening
// before the change whose signals a test wants to see.
constexpr const char* kItemId = "ru.quorix.Quorix";

// The panel's connection: reads the item's properties and calls it as a panel does.
class Panel {
 public:
  // A connection separate from the item's makes the reads and calls cross the bus, as they do from
  // a real panel.
  explicit Panel(const std::string& address)
      : bus_(g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr)) {}
  // A zero id means that listen was not called. The subscription ends before the object does,
  // since its callback holds a raw pointer to this panel.
  ~Panel() {
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }

  // The reply, or null on an error (written to `error`).
  GVariant* call(const std::string& name, const char* path, const char* interface, const char* method,
                 GVariant* parameters) {
    // The item answers on this thread's main loop: the call turns it while it waits.
    struct Answer {
      // Filled in by the callback below through a pointer to this stack frame. Keep the pump's
      // limit above the call's 5000 milliseconds, so that the callback has run before the method
      // returns and the frame is gone.
      bool done = false;
      GVariant* reply = nullptr;
      std::string error;
    } answer;
    // The call takes over a floating GVariant, so callers build the parameters in place with
    // g_variant_new and do not release them.
    g_dbus_connection_call(
        bus_, name.c_str(), path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Answer*>(data);
          GError* failure = nullptr;
          out->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure);
          if (failure) {
            out->error = failure->message;
            g_error_free(failure);
          }
          out->done = true;
        },
        &answer);
    if (!pumpUntil([&] { return answer.done; }, 10)) error = "no answer";
    if (!answer.reply) error = answer.error;
    // The caller owns the reply and has to unref it. The error text is written only on failure, so
    // it has meaning just after a null reply.
    return answer.reply;
  }
  // Reads one property through the standard Properties interface. The path follows from the
  // interface: the menu lives at /MenuBar, the icon at /StatusNotifierItem. Returns a reference
  // that the caller must release, or null with the error set.
  GVariant* property(const std::string& name, const char* interface, const char* property) {
    const char* path = std::string(interface) == "com.canonical.dbusmenu" ? "/MenuBar" : "/StatusNotifierItem";
    GVariant* reply = call(name, path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", interface, property));
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    // Get replies with a tuple around a variant. This takes a reference to the value inside, which
    // stays valid after the reply is released.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
  }
  // Strings come back bare and other types in GVariant's text form: IconName reads as
  // ru.quorix.Quorix, while Menu, an object path, reads as '/MenuBar' with its quotes. A failed
  // read gives the error in angle brackets, so the reason shows up in the failed comparison.
  std::string text(const std::string& name, const char* property) {
    // The parameter hides the method of the same name, hence the explicit this.
    GVariant* value = this->property(name, "org.kde.StatusNotifierItem", property);
    if (!value) return "<" + error + ">";
    std::string out = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr)
                                                                         : g_variant_print(value, FALSE);
    g_variant_unref(value);
    return out;
  }
  // Records the item's signals by name.
  void listen(const char* interface = "org.kde.StatusNotifierItem", const char* path = "/StatusNotifierItem") {
    // No sender and no signal name are given, so each signal of this interface and path is
    // recorded, whoever sends it. One subscription id is kept, so call this once per panel.
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, nullptr, interface, nullptr, path, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char* signal, GVariant* parameters,
           gpointer self) {
          std::string entry = signal;
          // Arguments are appended as text: NewTitle has none and stays as it is, while a status
          // change becomes NewStatus('Active',).
          if (g_variant_n_children(parameters) > 0) {
            gchar* printed = g_variant_print(parameters, FALSE);
            entry += printed;
            g_free(printed);
          }
          static_cast<Panel*>(self)->signals.push_back(entry);
        },
        this, nullptr);
  }

  std::string error;
  std::vector<std::string> signals;

 private:
  GDBusConnection* bus_;
  unsigned subscription_ = 0;
};

// How often each command ran. Tests look at the other counters too, to see that a click ran
// nothing but its own command.
struct Calls {
  int activate = 0, open = 0, lock = 0, quit = 0;
};

// The callbacks hold a reference to the counters, so these must outlive the item; the tests
// declare them first for that reason.
std::unique_ptr<StatusNotifierItem> makeItem(const std::string& address, Calls& calls) {
  auto item = std::make_unique<StatusNotifierItem>(kItemId, address);
  item->onActivate = [&calls] { ++calls.activate; };
  item->onOpen = [&calls] { ++calls.open; };
  item->onLock = [&calls] { ++calls.lock; };
  item->onQuit = [&calls] { ++calls.quit; };
  return item;
}

TEST(StatusIconText, TheTitleCarriesTheCountsAndTheToolTipDoesNotRepeatTheName) {
  struct Case {
    long long unread, inbox;
    std::string title, description, englishTitle, englishDescription;
  };
  for (const std::string language : {"ru", "en"}) {
    InLanguage say(language);
    // The title names only the counts above zero, the description always both. A negative count is
    // shown as zero: -4 and 120 give "Quorix — waiting: 120" as title and "unread: 0, waiting:
    // 120" as description.
    for (const Case& c : std::vector<Case>{
             {0, 0, "Quorix", "непрочитанных: 0, ждут: 0", "Quorix", "unread: 0, waiting: 0"},
             {0, 2, "Quorix — ждут: 2", "непрочитанных: 0, ждут: 2", "Quorix — waiting: 2", "unread: 0, waiting: 2"},
             {3, 0, "Quorix — непрочитанных: 3", "непрочитанных: 3, ждут: 0", "Quorix — unread: 3",
              "unread: 3, waiting: 0"},
             {3, 1, "Quorix — непрочитанных: 3, ждут: 1", "непрочитанных: 3, ждут: 1", "Quorix — unread: 3, waiting: 1",
              "unread: 3, waiting: 1"},
             {-4, 120, "Quorix — ждут: 120", "непрочитанных: 0, ждут: 120", "Quorix — waiting: 120",
              "unread: 0, waiting: 120"},
         }) {
      // Picks the expected text for the language of this pass, the Russian one or the English one.
      EXPECT_EQ(statusicon::title(c.unread, c.inbox), say(c.title, c.englishTitle)) << c.unread << "/" << c.inbox;
      EXPECT_EQ(statusicon::description(c.unread, c.inbox), say(c.description, c.englishDescription))
          << c.unread << "/" << c.inbox;
    }
  }
}

TEST(StatusNotifierItem, RegistersWithTheWatcherOnTheBus) {
  PrivateBus bus;
  FakeStatusNotifierWatcher watcher(bus.address());
  ASSERT_TRUE(watcher.owned());
  Calls calls;
  auto item = makeItem(bus.address(), calls);
  ASSERT_TRUE(pumpUntil([&] { return !watcher.registered().empty(); }));
  EXPECT_EQ(watcher.registered(), std::vector<std::string>{item->busName()});
  // A search backwards from position 0 can match only at the start, which makes this a test of the
  // prefix.
  EXPECT_EQ(item->busName().rfind("org.kde.StatusNotifierItem-", 0), 0u) << item->busName();
}

TEST(StatusNotifierItem, RegistersAgainWhenAWatcherAppearsLater) {
  PrivateBus bus;
  Calls calls;
  auto item = makeItem(bus.address(), calls);
  pumpPending();  // no watcher: nothing to do, nothing said
  {
    // This watcher is gone at the end of the block and a new one takes the name, as when a panel
    // restarts. The item has to notice the new owner and register again without being asked.
    FakeStatusNotifierWatcher first(bus.address());
    ASSERT_TRUE(pumpUntil([&] { return first.registered().size() == 1; }));
  }
  FakeStatusNotifierWatcher second(bus.address());
  ASSERT_TRUE(pumpUntil([&] { return second.registered().size() == 1; }));
  EXPECT_EQ(second.registered().front(), item->busName());
  // Registering, even twice, must not run a command.
  EXPECT_EQ(calls.activate + calls.open + calls.lock + calls.quit, 0);
}

TEST(StatusNotifierItem, ThePanelReadsTheIconTitleStatusAndToolTip) {
  PrivateBus bus;
  FakeStatusNotifierWatcher watcher(bus.address());
  Calls calls;
  auto item = makeItem(bus.address(), calls);
  ASSERT_TRUE(pumpUntil([&] { return !watcher.registered().empty(); }));
  Panel panel(bus.address());
  const std::string name = watcher.registered().front();
  EXPECT_EQ(panel.text(name, "Id"), kItemId);
  EXPECT_EQ(panel.text(name, "Title"), "Quorix");
  EXPECT_EQ(panel.text(name, "IconName"), kItemId);
  EXPECT_EQ(panel.text(name, "Status"), "Active");
  EXPECT_EQ(panel.text(name, "Menu"), "'/MenuBar'");
  // The four parts are the icon name, the pictures, the title and the text. The list of pictures
  // is empty because this item was made without a look.
  EXPECT_EQ(panel.text(name, "ToolTip"), "('ru.quorix.Quorix', [], 'Quorix', 'непрочитанных: 0, ждут: 0')");

  // Listening starts before the first change, so the recorded signals are those of the calls that
  // follow.
  panel.listen();
  item->setCounts(2, 1);
  EXPECT_EQ(panel.text(name, "Status"), "NeedsAttention");
  EXPECT_EQ(panel.text(name, "Title"), "Quorix — непрочитанных: 2, ждут: 1");
  EXPECT_EQ(panel.text(name, "ToolTip"), "('ru.quorix.Quorix', [], 'Quorix', 'непрочитанных: 2, ждут: 1')");
  item->setCounts(2, 1);  // no change, no signal
  // Five unread with nobody waiting is Active again: the second count alone decides on attention.
  item->setCounts(5, 0);
  EXPECT_EQ(panel.text(name, "Status"), "Active");
  EXPECT_EQ(panel.text(name, "Title"), "Quorix — непрочитанных: 5");
  // Two real changes with four signals each make eight. The repeated call in between must add
  // none, or the exact comparison fails.
  ASSERT_TRUE(pumpUntil([&] { return panel.signals.size() >= 8; }));
  EXPECT_EQ(panel.signals, (std::vector<std::string>{"NewTitle", "NewToolTip", "NewAttentionIcon",
                                                     "NewStatus('NeedsAttention',)", "NewTitle", "NewToolTip",
                                                     "NewAttentionIcon", "NewStatus('Active',)"}));
}

// Two sizes of a picture with the attention mark of its own.
StatusNotifierItem::Look twoSizes() {
  StatusNotifierItem::Look look;
  look.iconName = kItemId;
  look.attentionName = std::string(kItemId) + "-attention";
  look.themePath = "/tmp/quorix-icons";
  for (int size : {16, 22}) {
    // Four bytes for each pixel: 16 × 16 × 4 = 1024 and 22 × 22 × 4 = 1936. The two fill bytes
    // differ, so a test can tell the ordinary picture from the attention one.
    look.icon.push_back({size, size, std::string(static_cast<size_t>(size) * size * 4, '\x11')});
    look.attention.push_back({size, size, std::string(static_cast<size_t>(size) * size * 4, '\x22')});
  }
  return look;
}

// The (width, height, bytes) of an a(iiay) property.
std::vector<std::tuple<int, int, std::string>> pixmaps(Panel& panel, const std::string& name, const char* property) {
  std::vector<std::tuple<int, int, std::string>> out;
  GVariant* value = panel.property(name, "org.kde.StatusNotifierItem", property);
  // A failed read gives the same empty list as an empty property.
  if (!value) return out;
  GVariantIter iter;
  g_variant_iter_init(&iter, value);
  gint32 width = 0, height = 0;
  GVariant* bytes = nullptr;
  // Each round hands out a new reference to the byte array, which has to be released before the
  // next. The data pointer borrows from that array, so the bytes are copied into the string first.
  while (g_variant_iter_next(&iter, "(ii@ay)", &width, &height, &bytes)) {
    gsize size = 0;
    const char* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
    out.emplace_back(width, height, std::string(data, size));
    g_variant_unref(bytes);
  }
  g_variant_unref(value);
  return out;
}

TEST(StatusNotifierItem, ThePanelGetsThePicturesAndTheAttentionOnesOnlyWhileVisitorsWait) {
  PrivateBus bus;
  FakeStatusNotifierWatcher watcher(bus.address());
  Calls calls;
  // Built directly, not through makeItem, because a look has to be passed in.
  auto item = std::make_unique<StatusNotifierItem>(kItemId, bus.address(), twoSizes());
  ASSERT_TRUE(pumpUntil([&] { return !watcher.registered().empty(); }));
  Panel panel(bus.address());
  const std::string name = watcher.registered().front();

  EXPECT_EQ(panel.text(name, "IconThemePath"), "/tmp/quorix-icons");
  // The menu interface has a theme path of its own, and there it is a list of strings instead of a
  // single one.
  GVariant* menuPath = panel.property(name, "com.canonical.dbusmenu", "IconThemePath");
  ASSERT_TRUE(menuPath) << panel.error;
  gchar* printed = g_variant_print(menuPath, FALSE);
  EXPECT_STREQ(printed, "['/tmp/quorix-icons']");
  g_free(printed);
  g_variant_unref(menuPath);
  const std::vector<std::tuple<int, int, std::string>> icon = {{16, 16, std::string(16 * 16 * 4, '\x11')},
                                                                {22, 22, std::string(22 * 22 * 4, '\x11')}};
  EXPECT_EQ(pixmaps(panel, name, "IconPixmap"), icon);

  // Nothing waits: no attention icon at all, by name or picture.
  EXPECT_EQ(panel.text(name, "AttentionIconName"), "");
  EXPECT_TRUE(pixmaps(panel, name, "AttentionIconPixmap").empty());

  // Nobody is unread but two wait, which is enough for the attention icon to appear by name and as
  // pictures.
  item->setCounts(0, 2);
  EXPECT_EQ(panel.text(name, "AttentionIconName"), "ru.quorix.Quorix-attention");
  auto attention = pixmaps(panel, name, "AttentionIconPixmap");
  ASSERT_EQ(attention.size(), 2u);
  EXPECT_EQ(attention[1], std::make_tuple(22, 22, std::string(22 * 22 * 4, '\x22')));
  // The ordinary pictures stay the same whether or not somebody waits.
  EXPECT_EQ(pixmaps(panel, name, "IconPixmap"), icon);

  // Taken: the status and an icon property change together.
  item->setCounts(0, 0);
  EXPECT_EQ(panel.text(name, "Status"), "Active");
  EXPECT_EQ(panel.text(name, "AttentionIconName"), "");
  EXPECT_TRUE(pixmaps(panel, name, "AttentionIconPixmap").empty());
  EXPECT_EQ(pixmaps(panel, name, "IconPixmap"), icon);
}

TEST(StatusNotifierItem, APanelsActivationTokenIsHandedOnBeforeTheClick) {
  PrivateBus bus;
  FakeStatusNotifierWatcher watcher(bus.address());
  std::vector<std::string> events;
  auto item = std::make_unique<StatusNotifierItem>(kItemId, bus.address(), StatusNotifierItem::Look{},
                                                   [&](const std::string& token) { events.push_back("token " + token); });
  item->onActivate = [&] { events.push_back("activate"); };
  ASSERT_TRUE(pumpUntil([&] { return !watcher.registered().empty(); }));
  Panel panel(bus.address());
  const std::string name = watcher.registered().front();
  // A token, an empty token and a click, in that order. The empty token gets a normal reply but is
  // not handed on, so just two events remain.
  for (auto [method, args] : {std::pair{"ProvideXdgActivationToken", g_variant_new("(s)", "kwin-42")},
                              {"ProvideXdgActivationToken", g_variant_new("(s)", "")},
                              {"Activate", g_variant_new("(ii)", 5, 5)}}) {
    GVariant* reply = panel.call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", method, args);
    ASSERT_TRUE(reply) << method << ": " << panel.error;
    g_variant_unref(reply);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"token kwin-42", "activate"}));
}

TEST(StatusNotifierItem, AClickOnTheIconActivates) {
  PrivateBus bus;
  FakeStatusNotifierWatcher watcher(bus.address());
  Calls calls;
  auto item = makeItem(bus.address(), calls);
  ASSERT_TRUE(pumpUntil([&] { return !watcher.registered().empty(); }));
  Panel panel(bus.address());
  // The two integers are the position of the click on the screen; the test only needs the call to
  // arrive.
  GVariant* reply = panel.call(watcher.registered().front(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                               "Activate", g_variant_new("(ii)", 10, 20));
  ASSERT_TRUE(reply) << panel.error;
  g_variant_unref(reply);
  EXPECT_EQ(calls.activate, 1);
  EXPECT_EQ(calls.open + calls.lock + calls.quit, 0);
}

TEST(StatusNotifierItem, TheMenuHasItsThreeItemsAndEachRunsItsCommand) {
  PrivateBus bus;
  FakeStatusNotifierWatcher watcher(bus.address());
  Calls calls;
  auto item = makeItem(bus.address(), calls);
  ASSERT_TRUE(pumpUntil([&] { return !watcher.registered().empty(); }));
  Panel panel(bus.address());
  const std::string name = watcher.registered().front();

  GVariant* version = panel.property(name, "com.canonical.dbusmenu", "Version");
  ASSERT_TRUE(version) << panel.error;
  EXPECT_EQ(g_variant_get_uint32(version), 3u);
  g_variant_unref(version);

  const char* none[] = {nullptr};
  // Parent 0 is the root, depth -1 asks for the whole tree, and an empty list of names asks for
  // all properties.
  GVariant* layout = panel.call(name, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                g_variant_new("(ii^as)", 0, -1, none));
  ASSERT_TRUE(layout) << panel.error;
  // The reply is the layout's revision followed by the root item. An item is its id, its
  // properties and its children, so the children are at index 2.
  GVariant* root = g_variant_get_child_value(layout, 1);
  GVariant* children = g_variant_get_child_value(root, 2);
  ASSERT_EQ(g_variant_n_children(children), 4u);
  std::vector<std::pair<int, std::string>> items;
  for (gsize i = 0; i < 4; ++i) {
    // Children come as an array of variants, so each has to be unboxed before its fields can be
    // read. Each step returns a reference of its own, released at the end of the round.
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    gint32 id = 0;
    GVariant* props = nullptr;
    g_variant_get(child, "(i@a{sv}av)", &id, &props, nullptr);
    const char* label = "";
    // The label borrows its text from props and is copied into the list before props is released.
    // Without a label property it stays empty.
    g_variant_lookup(props, "label", "&s", &label);
    items.emplace_back(id, label);
    g_variant_unref(props);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(root);
  g_variant_unref(layout);
  // The ids do not follow the order on screen: settings has id 5 but stands second. A click is
  // sent by id, not by position.
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{
                       {1, "Открыть Quorix"}, {5, "Настройки…"}, {2, "Заблокировать (ПИН-код)"}, {3, "Выйти из Quorix"}}));

  GVariant* show = panel.call(name, "/MenuBar", "com.canonical.dbusmenu", "AboutToShow", g_variant_new("(i)", 0));
  ASSERT_TRUE(show) << panel.error;
  // Starts as TRUE, so the check below holds only if the reply really said that the menu needs no
  // update.
  gboolean update = TRUE;
  g_variant_get(show, "(b)", &update);
  EXPECT_FALSE(update);
  g_variant_unref(show);

  auto click = [&](int id) {
    // The arguments are the item's id, the kind of event, its data and a time stamp.
    GVariant* reply = panel.call(name, "/MenuBar", "com.canonical.dbusmenu", "Event",
                                 g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    ASSERT_TRUE(reply) << panel.error;
    g_variant_unref(reply);
  };
  click(1);
  EXPECT_EQ(calls.open, 1);
  click(2);
  EXPECT_EQ(calls.lock, 1);
  click(3);
  EXPECT_EQ(calls.quit, 1);
  // Opening from the menu is a command apart from a click on the icon.
  EXPECT_EQ(calls.activate, 0);

  // Hovering is not clicking; an item that is not there is an error, not a crash.
  GVariant* hovered = panel.call(name, "/MenuBar", "com.canonical.dbusmenu", "Event",
                                 g_variant_new("(isvu)", 1, "hovered", g_variant_new_int32(0), 0u));
  ASSERT_TRUE(hovered);
  g_variant_unref(hovered);
  EXPECT_EQ(calls.open, 1);
  EXPECT_FALSE(panel.call(name, "/MenuBar", "com.canonical.dbusmenu", "Event",
                          g_variant_new("(isvu)", 42, "clicked", g_variant_new_int32(0), 0u)));
}

// The menu's items as (id, label, accessible description), in order.
std::vector<std::tuple<int, std::string, std::string>> menuItems(Panel& panel, const std::string& name) {
  // Walks the layout as the test above does, but for however many items there are, so that menus
  // of different length can be compared. A failed call gives an empty list.
  std::vector<std::tuple<int, std::string, std::string>> items;
  const char* none[] = {nullptr};
  GVariant* layout = panel.call(name, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                g_variant_new("(ii^as)", 0, -1, none));
  if (!layout) return items;
  GVariant* root = g_variant_get_child_value(layout, 1);
  GVariant* children = g_variant_get_child_value(root, 2);
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    gint32 id = 0;
    GVariant* props = nullptr;
    g_variant_get(child, "(i@a{sv}av)", &id, &props, nullptr);
    const char* label = "";
    const char* accessible = "";
    // Both texts start out empty, so a missing property shows up as an empty string in the
    // comparison.
    g_variant_lookup(props, "label", "&s", &label);
    g_variant_lookup(props, "accessible-desc", "&s", &accessible);
    items.emplace_back(id, label, accessible);
    g_variant_unref(props);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(root);
  g_variant_unref(layout);
  return items;
}

TEST(StatusNotifierItem, ReplyIsInTheMenuWhileAMessageWaits) {
  PrivateBus bus;
  FakeStatusNotifierWatcher watcher(bus.address());
  Calls calls;
  auto item = makeItem(bus.address(), calls);
  int replies = 0;
  // Set here because makeItem leaves this callback alone.
  item->onReply = [&] { ++replies; };
  ASSERT_TRUE(pumpUntil([&] { return !watcher.registered().empty(); }));
  Panel panel(bus.address());
  panel.listen("com.canonical.dbusmenu", "/MenuBar");
  const std::string name = watcher.registered().front();
  auto click = [&](int id) {
    GVariant* reply = panel.call(name, "/MenuBar", "com.canonical.dbusmenu", "Event",
                                 g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    // A null reply is let through, as a click on an item no longer in the menu may be answered
    // with an error.
    if (reply) g_variant_unref(reply);
  };
  using Items = std::vector<std::tuple<int, std::string, std::string>>;
  const Items usual = {{1, "Открыть Quorix", "Открыть Quorix"},
                       {5, "Настройки…", "Настройки…"},
                       {2, "Заблокировать (ПИН-код)", "Заблокировать (ПИН-код)"},
                       {3, "Выйти из Quorix", "Выйти из Quorix"}};
  EXPECT_EQ(menuItems(panel, name), usual);

  item->setReplyOffered(true);
  ASSERT_TRUE(pumpUntil([&] { return !panel.signals.empty(); }));
  // The first number is the layout's revision, which grows with each change, 2 here and 3 further
  // down. The second is the parent whose children changed, 0 for the root.
  EXPECT_EQ(panel.signals.back(), "LayoutUpdated(2, 0)");
  Items withReply = usual;
  // The reply item goes to the top, and the others keep their ids and order.
  withReply.insert(withReply.begin(), {4, "Ответить…", "Ответить…"});
  EXPECT_EQ(menuItems(panel, name), withReply);
  click(4);
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(calls.open + calls.lock + calls.quit + calls.activate, 0);

  item->setReplyOffered(true);  // no change, no signal
  item->setReplyOffered(false);
  ASSERT_TRUE(pumpUntil([&] { return panel.signals.size() >= 2; }));
  // Exactly two signals: offering the reply a second time changed nothing and must not raise the
  // revision.
  EXPECT_EQ(panel.signals, (std::vector<std::string>{"LayoutUpdated(2, 0)", "LayoutUpdated(3, 0)"}));
  EXPECT_EQ(menuItems(panel, name), usual);
  click(4);  // a panel's menu from before the card went
  EXPECT_EQ(replies, 1);
}

TEST(StatusNotifierItem, LockIsGreyedWhileThereIsNothingToLock) {
  PrivateBus bus;
  FakeStatusNotifierWatcher watcher(bus.address());
  Calls calls;
  auto item = makeItem(bus.address(), calls);
  ASSERT_TRUE(pumpUntil([&] { return !watcher.registered().empty(); }));
  Panel panel(bus.address());
  panel.listen("com.canonical.dbusmenu", "/MenuBar");
  const std::string name = watcher.registered().front();
  // Reads one item's "enabled" property as "on" or "off", or as the error in angle brackets, so
  // that a failed call cannot pass for either.
  auto enabled = [&](int id) {
    GVariant* reply = panel.call(name, "/MenuBar", "com.canonical.dbusmenu", "GetProperty",
                                 g_variant_new("(is)", id, "enabled"));
    if (!reply) return std::string("<" + panel.error + ">");
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::string out = g_variant_get_boolean(value) ? "on" : "off";
    g_variant_unref(value);
    g_variant_unref(reply);
    return out;
  };
  auto click = [&](int id) {
    GVariant* reply = panel.call(name, "/MenuBar", "com.canonical.dbusmenu", "Event",
                                 g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    if (reply) g_variant_unref(reply);
  };

  item->setLockEnabled(false);
  ASSERT_TRUE(pumpUntil([&] { return !panel.signals.empty(); }));
  // Greying an item changes its properties and not the layout, so a different signal is sent. Its
  // first entry must be item 2, the lock; the next check finds the new value wherever it stands
  // among the properties.
  EXPECT_EQ(panel.signals.front().rfind("ItemsPropertiesUpdated([(2, {", 0), 0u) << panel.signals.front();
  EXPECT_NE(panel.signals.front().find("'enabled': <false>"), std::string::npos) << panel.signals.front();
  EXPECT_EQ(enabled(2), "off");
  EXPECT_EQ(enabled(1), "on");
  click(2);  // a panel that lets the click through anyway
  EXPECT_EQ(calls.lock, 0);

  item->setLockEnabled(true);
  // There is no need to wait for a signal: the read goes to the item itself, which already has the
  // new state.
  EXPECT_EQ(enabled(2), "on");
  click(2);
  EXPECT_EQ(calls.lock, 1);
}

TEST(StatusNotifierItem, NoBusAtAllIsNoIcon) {
  Calls calls;
  // Nothing can be reached at this address, so the item has neither a bus nor a panel. It must
  // still take the counts and keep its own state: one visitor waiting means attention is needed.
  auto item = makeItem("unix:path=/nonexistent/quorix-no-bus", calls);
  item->setCounts(1, 1);
  pumpPending();
  EXPECT_TRUE(item->needsAttention());
}

}  // namespace
