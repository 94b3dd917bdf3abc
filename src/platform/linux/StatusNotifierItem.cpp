#include "platform/linux/StatusNotifierItem.h"

#include <glib/gi18n.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/linux/SessionBus.h"

namespace {

constexpr const char* kName = "Quorix";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

constexpr const char* kIntrospection =
    "<node>"
    "<interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='WindowId' type='i' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconThemePath' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='OverlayIconName' type='s' access='read'/>"
    "<property name='OverlayIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionIconName' type='s' access='read'/>"
    "<property name='AttentionIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionMovieName' type='s' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<property name='Menu' type='o' access='read'/>"
    "<method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
    "<method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
    "<method name='SecondaryActivate'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='Scroll'><arg name='delta' type='i' direction='in'/>"
    "<arg name='orientation' type='s' direction='in'/></method>"
    "<method name='ProvideXdgActivationToken'><arg name='token' type='s' direction='in'/></method>"
    "<signal name='NewTitle'/><signal name='NewIcon'/><signal name='NewAttentionIcon'/>"
    "<signal name='NewOverlayIcon'/><signal name='NewToolTip'/>"
    "<signal name='NewStatus'><arg name='status' type='s'/></signal>"
    "</interface>"
    "<interface name='com.canonical.dbusmenu'>"
    "<property name='Version' type='u' access='read'/>"
    "<property name='TextDirection' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='IconThemePath' type='as' access='read'/>"
    "<method name='GetLayout'><arg type='i' name='parentId' direction='in'/>"
    "<arg type='i' name='recursionDepth' direction='in'/><arg type='as' name='propertyNames' direction='in'/>"
    "<arg type='u' name='revision' direction='out'/><arg type='(ia{sv}av)' name='layout' direction='out'/></method>"
    "<method name='GetGroupProperties'><arg type='ai' name='ids' direction='in'/>"
    "<arg type='as' name='propertyNames' direction='in'/>"
    "<arg type='a(ia{sv})' name='properties' direction='out'/></method>"
    "<method name='GetProperty'><arg type='i' name='id' direction='in'/><arg type='s' name='name' direction='in'/>"
    "<arg type='v' name='value' direction='out'/></method>"
    "<method name='Event'><arg type='i' name='id' direction='in'/><arg type='s' name='eventId' direction='in'/>"
    "<arg type='v' name='data' direction='in'/><arg type='u' name='timestamp' direction='in'/></method>"
    "<method name='EventGroup'><arg type='a(isvu)' name='events' direction='in'/>"
    "<arg type='ai' name='idErrors' direction='out'/></method>"
    "<method name='AboutToShow'><arg type='i' name='id' direction='in'/>"
    "<arg type='b' name='needUpdate' direction='out'/></method>"
    "<method name='AboutToShowGroup'><arg type='ai' name='ids' direction='in'/>"
    "<arg type='ai' name='updatesNeeded' direction='out'/><arg type='ai' name='idErrors' direction='out'/></method>"
    "<signal name='ItemsPropertiesUpdated'><arg type='a(ia{sv})' name='updatedProps'/>"
    "<arg type='a(ias)' name='removedProps'/></signal>"
    "<signal name='LayoutUpdated'><arg type='u' name='revision'/><arg type='i' name='parent'/></signal>"
    "<signal name='ItemActivationRequested'><arg type='i' name='id'/><arg type='u' name='timestamp'/></signal>"
    "</interface>"
    "</node>";

// The menu: the root (0) and its items; «Ответить…» only while a message waits.
enum MenuItem { kRoot = 0, kOpenItem = 1, kLockItem = 2, kQuitItem = 3, kReplyItem = 4 };
constexpr int kMenuOrder[] = {kReplyItem, kOpenItem, kLockItem, kQuitItem};

bool isItem(int id) { return id >= kOpenItem && id <= kReplyItem; }

const char* labelOf(int id) {
  switch (id) {
    case kOpenItem: return _("Открыть Quorix");
    case kReplyItem: return _("Ответить…");
    case kLockItem: return _("Заблокировать (ПИН-код)");
    case kQuitItem: return _("Выйти из Quorix");
    default: return "";
  }
}

GVariant* noPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

GVariant* pixmapsOf(const std::vector<statusicon::Pixmap>& images) {
  GVariantBuilder out;
  g_variant_builder_init(&out, G_VARIANT_TYPE("a(iiay)"));
  for (const auto& image : images)
    g_variant_builder_add(&out, "(ii@ay)", image.width, image.height,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, image.argb.data(), image.argb.size(), 1));
  return g_variant_builder_end(&out);
}

}  // namespace

namespace statusicon {

std::string title(long long unread, long long inbox) {
  unread = std::max(0LL, unread);
  inbox = std::max(0LL, inbox);
  std::string counts;
  if (unread > 0) counts = GCharPtr(g_strdup_printf(_("непрочитанных: %lld"), unread)).get();
  if (inbox > 0) {
    if (!counts.empty()) counts += ", ";
    counts += GCharPtr(g_strdup_printf(_("ждут: %lld"), inbox)).get();
  }
  return counts.empty() ? kName : std::string(kName) + " — " + counts;
}

std::string description(long long unread, long long inbox) {
  return GCharPtr(g_strdup_printf(_("непрочитанных: %lld, ждут: %lld"), std::max(0LL, unread), std::max(0LL, inbox)))
      .get();
}

}  // namespace statusicon

StatusNotifierItem::StatusNotifierItem(std::string applicationId, std::string busAddress, Look look,
                                       std::function<void(const std::string&)> adoptToken)
    : applicationId_(std::move(applicationId)),
      busName_("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1"),
      look_(std::move(look)),
      adoptToken_(std::move(adoptToken)),
      bus_(desktop::sessionBus(busAddress)) {
  if (look_.iconName.empty()) look_.iconName = applicationId_;
  if (!bus_) return;  // no session bus: no icon
  GOwned<GDBusNodeInfo, g_dbus_node_info_unref> node(g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
  static const GDBusInterfaceVTable itemTable = {&StatusNotifierItem::itemCall, &StatusNotifierItem::itemProperty,
                                                 nullptr, {}};
  static const GDBusInterfaceVTable menuTable = {&StatusNotifierItem::menuCall, &StatusNotifierItem::menuProperty,
                                                 nullptr, {}};
  itemRegistration_ = g_dbus_connection_register_object(bus_.get(), kItemPath, node->interfaces[0], &itemTable,
                                                        this, nullptr, nullptr);
  menuRegistration_ = g_dbus_connection_register_object(bus_.get(), kMenuPath, node->interfaces[1], &menuTable,
                                                        this, nullptr, nullptr);
  owner_ = g_bus_own_name_on_connection(bus_.get(), busName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                        nullptr, nullptr);
  // Called at once when a watcher is already there, and each time one appears.
  watcher_ = g_bus_watch_name_on_connection(bus_.get(), kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            &StatusNotifierItem::watcherAppeared, nullptr, this, nullptr);
}

StatusNotifierItem::~StatusNotifierItem() {
  if (watcher_) g_bus_unwatch_name(watcher_);
  if (owner_) g_bus_unown_name(owner_);
  if (itemRegistration_) g_dbus_connection_unregister_object(bus_.get(), itemRegistration_);
  if (menuRegistration_) g_dbus_connection_unregister_object(bus_.get(), menuRegistration_);
}

void StatusNotifierItem::setCounts(long long unread, long long inbox) {
  unread = std::max(0LL, unread);
  inbox = std::max(0LL, inbox);
  if (unread == unread_ && inbox == inbox_) return;
  const bool wasWaiting = needsAttention();
  unread_ = unread;
  inbox_ = inbox;
  emit("NewTitle", nullptr);
  emit("NewToolTip", nullptr);
  if (wasWaiting != needsAttention()) {
    // The attention icon's name and pictures are there only while visitors wait: a panel that
    // clears the attention icon only when an icon property changes (Xfce 4.18) sees one change
    // along with the status.
    emit("NewAttentionIcon", nullptr);
    emit("NewStatus", g_variant_new("(s)", needsAttention() ? "NeedsAttention" : "Active"));
  }
}

void StatusNotifierItem::emit(const char* signal, GVariant* parameters) {
  if (!bus_) {
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  g_dbus_connection_emit_signal(bus_.get(), nullptr, kItemPath, kItemInterface, signal, parameters, nullptr);
}

void StatusNotifierItem::watcherAppeared(GDBusConnection* bus, const char*, const char*, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  // Fire and forget: a watcher that refuses leaves the icon unshown, which is no fault of ours.
  g_dbus_connection_call(bus, kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", self->busName_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                         -1, nullptr, nullptr, nullptr);
}

GVariant* StatusNotifierItem::toolTipValue() const {
  // The name above, the counts under it: panels that show both show the name once.
  return g_variant_new("(s@a(iiay)ss)", look_.iconName.c_str(), noPixmaps(), kName,
                       statusicon::description(unread_, inbox_).c_str());
}

GVariant* StatusNotifierItem::itemProperty(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                           GError** error, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  const std::string property = name;
  if (property == "Category") return g_variant_new_string("Communications");
  if (property == "Id") return g_variant_new_string(self->applicationId_.c_str());
  if (property == "Title") return g_variant_new_string(statusicon::title(self->unread_, self->inbox_).c_str());
  if (property == "Status") return g_variant_new_string(self->needsAttention() ? "NeedsAttention" : "Active");
  if (property == "WindowId") return g_variant_new_int32(0);
  const auto& look = self->look_;
  const bool waiting = self->needsAttention();
  if (property == "IconName") return g_variant_new_string(look.iconName.c_str());
  if (property == "IconThemePath") return g_variant_new_string(look.themePath.c_str());
  if (property == "IconPixmap") return pixmapsOf(look.icon);
  if (property == "AttentionIconName") return g_variant_new_string(waiting ? look.attentionName.c_str() : "");
  if (property == "AttentionIconPixmap") return waiting ? pixmapsOf(look.attention) : noPixmaps();
  if (property == "OverlayIconName" || property == "AttentionMovieName") return g_variant_new_string("");
  if (property == "OverlayIconPixmap") return noPixmaps();
  if (property == "ToolTip") return self->toolTipValue();
  if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (property == "Menu") return g_variant_new_object_path(kMenuPath);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return nullptr;
}

void StatusNotifierItem::itemCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  const std::string name = method;
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // Plasma on Wayland hands over the click's token first: the window is brought with it.
  if (name == "ProvideXdgActivationToken") {
    const char* token = nullptr;
    g_variant_get(parameters, "(&s)", &token);
    if (token && *token && self->adoptToken_) self->adoptToken_(token);
    return;
  }
  // A middle click opens the window as the menu's first item does.
  std::function<void()> action = name == "Activate"            ? self->onActivate
                                 : name == "SecondaryActivate" ? self->onOpen
                                                               : nullptr;
  if (action) action();
}

GVariant* StatusNotifierItem::menuProperty(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                           GError** error, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  const std::string property = name;
  if (property == "Version") return g_variant_new_uint32(3);
  if (property == "TextDirection") return g_variant_new_string("ltr");
  if (property == "Status") return g_variant_new_string("normal");
  if (property == "IconThemePath") {
    const char* paths[] = {self->look_.themePath.c_str(), nullptr};
    return g_variant_new_strv(paths, self->look_.themePath.empty() ? 0 : 1);
  }
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return nullptr;
}

void StatusNotifierItem::menuCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  const std::string name = method;
  auto unknownItem = [invocation] {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no such menu item");
  };
  if (name == "GetLayout") {
    gint32 parent = 0, depth = 0;
    g_variant_get(parameters, "(ii@as)", &parent, &depth, nullptr);
    if (parent != kRoot && !isItem(parent)) return unknownItem();
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(u@(ia{sv}av))", self->revision_, self->layoutOf(parent, depth != 0)));
    return;
  }
  if (name == "GetGroupProperties") {
    GVariantPtr ids(g_variant_get_child_value(parameters, 0));
    GVariantBuilder out;
    g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
    gsize count = 0;
    const gint32* values = static_cast<const gint32*>(g_variant_get_fixed_array(ids.get(), &count, sizeof(gint32)));
    for (gsize i = 0; i < count; ++i)
      if (values[i] == kRoot || isItem(values[i]))
        g_variant_builder_add(&out, "(i@a{sv})", values[i], self->itemProperties(values[i]));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
    return;
  }
  if (name == "GetProperty") {
    gint32 id = 0;
    const char* key = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &key);
    if (id != kRoot && !isItem(id)) return unknownItem();
    GVariantPtr props(g_variant_ref_sink(self->itemProperties(id)));
    GVariantPtr value(g_variant_lookup_value(props.get(), key, nullptr));
    if (!value) return unknownItem();
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
    return;
  }
  if (name == "Event") {
    gint32 id = 0;
    const char* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    const bool clicked = std::string(event) == "clicked";
    if (!isItem(id) && id != kRoot) return unknownItem();
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (clicked) self->run(id);
    return;
  }
  if (name == "EventGroup") {
    GVariantIter* events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    GOwned<GVariantIter, g_variant_iter_free> owned(events);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    std::vector<int> clicked;
    gint32 id = 0;
    const char* event = nullptr;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
      if (!isItem(id) && id != kRoot)
        g_variant_builder_add(&errors, "i", id);
      else if (std::string(event) == "clicked")
        clicked.push_back(id);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    for (int item : clicked) self->run(item);
    return;
  }
  if (name == "AboutToShow") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    return;
  }
  if (name == "AboutToShowGroup") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                  g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    return;
  }
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no such method");
}

void StatusNotifierItem::setLockEnabled(bool on) {
  if (on == lockEnabled_) return;
  lockEnabled_ = on;
  if (!bus_) return;
  GVariantBuilder updated;
  g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
  g_variant_builder_add(&updated, "(i@a{sv})", static_cast<gint32>(kLockItem), itemProperties(kLockItem));
  g_dbus_connection_emit_signal(bus_.get(), nullptr, kMenuPath, "com.canonical.dbusmenu", "ItemsPropertiesUpdated",
                                g_variant_new("(a(ia{sv})@a(ias))", &updated,
                                              g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0)),
                                nullptr);
}

void StatusNotifierItem::setReplyOffered(bool on) {
  if (on == replyOffered_) return;
  replyOffered_ = on;
  ++revision_;
  if (!bus_) return;
  g_dbus_connection_emit_signal(bus_.get(), nullptr, kMenuPath, kMenuInterface, "LayoutUpdated",
                                g_variant_new("(ui)", revision_, static_cast<gint32>(kRoot)), nullptr);
}

bool StatusNotifierItem::shown(int id) const { return id != kReplyItem || replyOffered_; }

GVariant* StatusNotifierItem::itemProperties(int id) const {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  if (id == kRoot) {
    g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
  } else {
    g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(labelOf(id)));
    // What a screen reader says for the item (the panels' menus make it the item's name).
    g_variant_builder_add(&props, "{sv}", "accessible-desc", g_variant_new_string(labelOf(id)));
    g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(id != kLockItem || lockEnabled_));
    g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(shown(id)));
  }
  return g_variant_builder_end(&props);
}

GVariant* StatusNotifierItem::layoutOf(int id, bool withChildren) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (id == kRoot && withChildren)
    for (int child : kMenuOrder)
      if (shown(child)) g_variant_builder_add(&children, "v", layoutOf(child, false));
  return g_variant_new("(i@a{sv}av)", id, itemProperties(id), &children);
}

void StatusNotifierItem::run(int menuItem) {
  // A greyed item a panel still lets through does nothing, nor one it still shows after the
  // message it was for is gone.
  if (menuItem == kLockItem && !lockEnabled_) return;
  if (!shown(menuItem)) return;
  // A copy: the action may replace the callbacks.
  std::function<void()> action = menuItem == kOpenItem    ? onOpen
                                 : menuItem == kReplyItem ? onReply
                                 : menuItem == kLockItem  ? onLock
                                 : menuItem == kQuitItem ? onQuit
                                                         : nullptr;
  if (action) action();
}
