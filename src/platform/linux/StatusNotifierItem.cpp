/*
 * Shows the client's status icon by exporting two objects on the session bus: the item with its
 * icon, title and status, and the menu behind it. Once exported, the item registers with the
 * panel's watcher whenever one appears. Calls from the panel arrive as skeleton signals, are
 * answered there, and clicks end in the owner's callbacks. In the other direction, the setters
 * store new counts or menu state, refresh what is exported and signal the change. Without a bus
 * the skeletons stay null, and the setters just keep their values.
 */
#include "platform/linux/StatusNotifierItem.h"

#include <glib/gi18n.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "com.canonical.dbusmenu.h"
#include "org.kde.StatusNotifierItem.h"
#include "platform/core/Guard.h"
#include "platform/core/SignalConnect.h"
#include "platform/core/Translation.h"
#include "platform/linux/BusCall.h"
#include "platform/linux/SessionBus.h"

namespace {

constexpr const char* kName = "Quorix";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// The menu: the root (0) and its items; «Ответить…» only while a message waits.
enum MenuItem { kRoot = 0, kOpenItem = 1, kLockItem = 2, kQuitItem = 3, kReplyItem = 4, kSettingsItem = 5 };
// Order on screen, top to bottom, which is independent of the ids: 4, 1, 5, 2, 3.
constexpr int kMenuOrder[] = {kReplyItem, kOpenItem, kSettingsItem, kLockItem, kQuitItem};

// Relies on the item ids being contiguous from kOpenItem to kSettingsItem; an id added outside
// that range would be refused by the menu calls.
bool isItem(int id) { return id >= kOpenItem && id <= kSettingsItem; }
bool known(int id) { return id == kRoot || isItem(id); }

// Translated at each call, so a menu read later gets the label in the language then in force. The
// root has no label.
const char* labelOf(int id) {
  switch (id) {
    case kOpenItem: return _("Открыть Quorix");
    case kReplyItem: return _("Ответить…");
    case kSettingsItem: return _("Настройки…");
    case kLockItem: return _("Заблокировать (ПИН-код)");
    case kQuitItem: return _("Выйти из Quorix");
    default: return "";
  }
}

// Returns a floating variant, which the property setter or enclosing tuple that receives it takes
// over.
GVariant* pixmapsOf(const std::vector<statusicon::Pixmap>& images) {
  std::vector<GVariant*> items;
  for (const auto& image : images) {
    GVariant* fields[] = {g_variant_new_int32(image.width), g_variant_new_int32(image.height),
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, image.argb.data(), image.argb.size(), 1)};
    items.push_back(g_variant_new_tuple(fields, 3));
  }
  // The element type is spelled out because an empty list has no child to infer it from; that is
  // how "no pictures" is sent.
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), items.data(), items.size());
}

GVariant* noIds() { return g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0); }

}  // namespace

namespace statusicon {

// Zero counts are left out: title(3, 0) gives the name, a dash and the unread part, title(3, 2)
// both parts joined by a comma, and title(0, 0) or negative counts just the name.
std::string title(long long unread, long long inbox) {
  unread = std::max(0LL, unread);
  inbox = std::max(0LL, inbox);
  std::string counts;
  if (unread > 0) counts = i18n::fill(_("непрочитанных: {}"), {std::to_string(unread)});
  if (inbox > 0) counts += (counts.empty() ? "" : ", ") + i18n::fill(_("ждут: {}"), {std::to_string(inbox)});
  return counts.empty() ? kName : std::string(kName) + " — " + counts;
}

// Unlike the title, this names both counts even when they are zero.
std::string description(long long unread, long long inbox) {
  return i18n::fill(_("непрочитанных: {}, ждут: {}"),
                    {std::to_string(std::max(0LL, unread)), std::to_string(std::max(0LL, inbox))});
}

}  // namespace statusicon

// The order matters: properties are filled and handlers connected before the export, so the first
// panel to look finds a complete item, and the watcher is followed last, when there is something
// to register.
StatusNotifierItem::StatusNotifierItem(std::string applicationId, std::string busAddress, Look look,
                                       std::function<void(const std::string&)> adoptToken)
    : applicationId_(std::move(applicationId)),
      busName_("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1"),
      look_(std::move(look)),
      adoptToken_(std::move(adoptToken)),
      bus_(desktop::sessionBus(busAddress)) {
  // Done ahead of the bus check and describeItem(), which publishes the name.
  if (look_.iconName.empty()) look_.iconName = applicationId_;
  if (!bus_) return;  // no session bus: no icon
  item_ = adoptGObject(quorix_bus_status_notifier_item_skeleton_new());
  menu_ = adoptGObject(quorix_bus_dbusmenu_skeleton_new());
  describeItem();
  describeMenu();
  // Each handler returns true to tell the generated skeleton that the call has been dealt with;
  // otherwise GDBus would answer it as an unimplemented method.
  connectSignal<&StatusNotifierItem::activated>(item_.get(), "handle-activate", this);
  connectSignal<&StatusNotifierItem::secondaryActivated>(item_.get(), "handle-secondary-activate", this);
  connectSignal<&StatusNotifierItem::contextMenu>(item_.get(), "handle-context-menu", this);
  connectSignal<&StatusNotifierItem::scrolled>(item_.get(), "handle-scroll", this);
  connectSignal<&StatusNotifierItem::tokenProvided>(item_.get(), "handle-provide-xdg-activation-token", this);
  connectSignal<&StatusNotifierItem::getLayout>(menu_.get(), "handle-get-layout", this);
  connectSignal<&StatusNotifierItem::getGroupProperties>(menu_.get(), "handle-get-group-properties", this);
  connectSignal<&StatusNotifierItem::getProperty>(menu_.get(), "handle-get-property", this);
  connectSignal<&StatusNotifierItem::event>(menu_.get(), "handle-event", this);
  connectSignal<&StatusNotifierItem::eventGroup>(menu_.get(), "handle-event-group", this);
  connectSignal<&StatusNotifierItem::aboutToShow>(menu_.get(), "handle-about-to-show", this);
  connectSignal<&StatusNotifierItem::aboutToShowGroup>(menu_.get(), "handle-about-to-show-group", this);
  GError* error = nullptr;
  g_dbus_interface_skeleton_export(G_DBUS_INTERFACE_SKELETON(item_.get()), bus_.get(), kItemPath, &error);
  dbus::failed(error, "org.kde.StatusNotifierItem", "(export)");
  g_dbus_interface_skeleton_export(G_DBUS_INTERFACE_SKELETON(menu_.get()), bus_.get(), kMenuPath, &error);
  dbus::failed(error, "com.canonical.dbusmenu", "(export)");
  // The process id in the name keeps two running clients apart on the same bus.
  owner_ = g_bus_own_name_on_connection(bus_.get(), busName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                        nullptr, nullptr);
  // Called at once when a watcher is already there, and each time one appears.
  watcher_ = dbus::watchName(bus_.get(), kWatcher, lifetime_.guard([this](const char* owner) {
    // An empty owner means that the watcher is gone. A new watcher knows nothing of earlier
    // registrations, so each appearance registers the item again.
    if (*owner) registerWithWatcher();
  }));
}

// Both ids are zero and both skeletons null if the constructor stopped for want of a bus. The
// handlers carry a raw pointer to this object, and a skeleton may outlive it through another
// reference, so they are disconnected before the unexport.
StatusNotifierItem::~StatusNotifierItem() {
  if (watcher_) g_bus_unwatch_name(watcher_);
  if (owner_) g_bus_unown_name(owner_);
  for (GObject* skeleton : {G_OBJECT(item_.get()), G_OBJECT(menu_.get())}) {
    if (!skeleton) continue;
    g_signal_handlers_disconnect_by_data(skeleton, this);
    g_dbus_interface_skeleton_unexport(G_DBUS_INTERFACE_SKELETON(skeleton));
  }
}

// Sets what stays fixed for the item's lifetime, then leaves the parts that follow the counts to
// describeCounts().
void StatusNotifierItem::describeItem() {
  auto* item = item_.get();
  quorix_bus_status_notifier_item_set_category(item, "Communications");
  quorix_bus_status_notifier_item_set_id(item, applicationId_.c_str());
  quorix_bus_status_notifier_item_set_window_id(item, 0);
  quorix_bus_status_notifier_item_set_icon_name(item, look_.iconName.c_str());
  quorix_bus_status_notifier_item_set_icon_theme_path(item, look_.themePath.c_str());
  quorix_bus_status_notifier_item_set_icon_pixmap(item, pixmapsOf(look_.icon));
  quorix_bus_status_notifier_item_set_overlay_icon_name(item, "");
  quorix_bus_status_notifier_item_set_overlay_icon_pixmap(item, pixmapsOf({}));
  quorix_bus_status_notifier_item_set_attention_movie_name(item, "");
  // Tells the panel that a plain click should call Activate instead of opening the menu.
  quorix_bus_status_notifier_item_set_item_is_menu(item, FALSE);
  quorix_bus_status_notifier_item_set_menu(item, kMenuPath);
  describeCounts();
}

// Runs at construction and after each change of the counts. It sets properties but sends none of
// the item's New… signals; setCounts() does that.
void StatusNotifierItem::describeCounts() {
  auto* item = item_.get();
  const bool waiting = needsAttention();
  quorix_bus_status_notifier_item_set_title(item, statusicon::title(unread_, inbox_).c_str());
  quorix_bus_status_notifier_item_set_status(item, waiting ? "NeedsAttention" : "Active");
  // The attention icon's name and pictures are there only while visitors wait.
  quorix_bus_status_notifier_item_set_attention_icon_name(item, waiting ? look_.attentionName.c_str() : "");
  quorix_bus_status_notifier_item_set_attention_icon_pixmap(item, pixmapsOf(waiting ? look_.attention : std::vector<statusicon::Pixmap>{}));
  // The name above, the counts under it: panels that show both show the name once.
  GVariant* tip[] = {g_variant_new_string(look_.iconName.c_str()), pixmapsOf({}), g_variant_new_string(kName),
                     g_variant_new_string(statusicon::description(unread_, inbox_).c_str())};
  quorix_bus_status_notifier_item_set_tool_tip(item, g_variant_new_tuple(tip, 4));
}

void StatusNotifierItem::describeMenu() {
  auto* menu = menu_.get();
  quorix_bus_dbusmenu_set_version(menu, 3);
  quorix_bus_dbusmenu_set_text_direction(menu, "ltr");
  quorix_bus_dbusmenu_set_status(menu, "normal");
  const char* paths[] = {look_.themePath.empty() ? nullptr : look_.themePath.c_str(), nullptr};
  quorix_bus_dbusmenu_set_icon_theme_path(menu, paths);
}

// Clamping comes before the comparison, so going from 0 to -1 is no change and sends nothing to
// the panels.
void StatusNotifierItem::setCounts(long long unread, long long inbox) {
  unread = std::max(0LL, unread);
  inbox = std::max(0LL, inbox);
  if (unread == unread_ && inbox == inbox_) return;
  // Must be read before the counts are overwritten, or a change of state could not be told.
  const bool wasWaiting = needsAttention();
  unread_ = unread;
  inbox_ = inbox;
  // The counts are kept even without a bus, but there is nothing to publish.
  if (!item_) return;
  // The new title and tooltip signals carry no value: panels answer them by reading the property
  // again, so the properties must be up to date first.
  describeCounts();
  quorix_bus_status_notifier_item_emit_new_title(item_.get());
  quorix_bus_status_notifier_item_emit_new_tool_tip(item_.get());
  if (wasWaiting != needsAttention()) {
    // A panel that clears the attention icon only when an icon property changes (Xfce 4.18)
    // sees one change along with the status.
    quorix_bus_status_notifier_item_emit_new_attention_icon(item_.get());
    quorix_bus_status_notifier_item_emit_new_status(item_.get(), needsAttention() ? "NeedsAttention" : "Active");
  }
}

// Runs asynchronously. The bus name is captured by value, so the answers may come after this
// object has been destroyed without touching it.
void StatusNotifierItem::registerWithWatcher() {
  // A watcher that refuses leaves the icon unshown, which is no fault of ours.
  dbus::makeProxy(&quorix_bus_status_notifier_watcher_proxy_new, &quorix_bus_status_notifier_watcher_proxy_new_finish,
                  bus_.get(),
                  GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES | G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS |
                                  G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START),
                  kWatcher, "/StatusNotifierWatcher", kWatcher, nullptr,
                  [name = busName_](GObjectPtr<QuorixBusStatusNotifierWatcher> watcher) {
                    // No proxy could be made, so there is nobody to register with; the next
                    // watcher that appears starts a fresh attempt.
                    if (!watcher) return;
                    auto answered = dbus::reply([](GObject* source, GAsyncResult* result) {
                      GError* error = nullptr;
                      quorix_bus_status_notifier_watcher_call_register_status_notifier_item_finish(
                          QUORIX_BUS_STATUS_NOTIFIER_WATCHER(source), result, &error);
                      dbus::failed(error, kWatcher, "RegisterStatusNotifierItem");
                    });
                    // Given a bus name without a path, a watcher looks for the item at
                    // /StatusNotifierItem, which is why kItemPath has that value.
                    quorix_bus_status_notifier_watcher_call_register_status_notifier_item(
                        watcher.get(), name.c_str(), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, answered.callback,
                        answered.data);
                  });
}

// The panel is answered before the action runs, so a slow action does not hold up the reply. The
// click position is ignored.
bool StatusNotifierItem::activated(GDBusMethodInvocation* call, gint, gint) {
  quorix_bus_status_notifier_item_complete_activate(item_.get(), call);
  if (auto action = onActivate) action();
  return true;
}

bool StatusNotifierItem::secondaryActivated(GDBusMethodInvocation* call, gint, gint) {
  quorix_bus_status_notifier_item_complete_secondary_activate(item_.get(), call);
  // A middle click opens the window as the menu's first item does.
  if (auto action = onOpen) action();
  return true;
}

// Just acknowledged: the panel draws the menu itself from the object at kMenuPath.
bool StatusNotifierItem::contextMenu(GDBusMethodInvocation* call, gint, gint) {
  quorix_bus_status_notifier_item_complete_context_menu(item_.get(), call);
  return true;
}

bool StatusNotifierItem::scrolled(GDBusMethodInvocation* call, gint, const gchar*) {
  quorix_bus_status_notifier_item_complete_scroll(item_.get(), call);
  return true;
}

bool StatusNotifierItem::tokenProvided(GDBusMethodInvocation* call, const gchar* token) {
  quorix_bus_status_notifier_item_complete_provide_xdg_activation_token(item_.get(), call);
  // Plasma on Wayland hands over the click's token first: the window is brought with it.
  if (token && *token && adoptToken_) adoptToken_(token);
  return true;
}

// Ends the call with an error. It still returns true, because an error is also an answer and a
// call may be answered once.
bool StatusNotifierItem::unknownItem(GDBusMethodInvocation* call) {
  g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no such menu item");
  return true;
}

// The tree has one level below the root, so depth 1 and -1 (no limit) give the same result and 0
// leaves the children out. The list of wanted property names is ignored and the full set returned.
bool StatusNotifierItem::getLayout(GDBusMethodInvocation* call, gint parent, gint depth, const gchar* const*) {
  if (!known(parent)) return unknownItem(call);
  quorix_bus_dbusmenu_complete_get_layout(menu_.get(), call, revision_, layoutOf(parent, depth != 0));
  return true;
}

// Unknown ids are dropped rather than failing the whole call: for ids 2 and 9 the reply holds one
// pair, for 2.
bool StatusNotifierItem::getGroupProperties(GDBusMethodInvocation* call, GVariant* ids, const gchar* const*) {
  gsize count = 0;
  // The array points into ids and is not copied, so it is used up before the reply is sent.
  const auto* values = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
  std::vector<GVariant*> out;
  for (gsize i = 0; i < count; ++i)
    if (known(values[i])) {
      GVariant* pair[] = {g_variant_new_int32(values[i]), itemProperties(values[i])};
      out.push_back(g_variant_new_tuple(pair, 2));
    }
  quorix_bus_dbusmenu_complete_get_group_properties(
      menu_.get(), call, g_variant_new_array(G_VARIANT_TYPE("(ia{sv})"), out.data(), out.size()));
  return true;
}

bool StatusNotifierItem::getProperty(GDBusMethodInvocation* call, gint id, const gchar* key) {
  if (!known(id)) return unknownItem(call);
  // itemProperties() returns a floating variant; sinking it gives the smart pointer a reference of
  // its own to release.
  GVariantPtr props(g_variant_ref_sink(itemProperties(id)));
  GVariantPtr value(g_variant_lookup_value(props.get(), key, nullptr));
  // A known item without the property gets the same error, for example "label" on the root.
  if (!value) return unknownItem(call);
  quorix_bus_dbusmenu_complete_get_property(menu_.get(), call, g_variant_new_variant(value.get()));
  return true;
}

// Hover, open and close events on known ids are acknowledged and otherwise ignored.
bool StatusNotifierItem::event(GDBusMethodInvocation* call, gint id, const gchar* event, GVariant*, guint) {
  if (!known(id)) return unknownItem(call);
  const bool clicked = g_strcmp0(event, "clicked") == 0;
  quorix_bus_dbusmenu_complete_event(menu_.get(), call);
  if (clicked) run(id);
  return true;
}

// Clicks are collected, the reply sent, and then the actions run in the order received. With (1,
// clicked), (9, clicked), (2, hovered) the reply lists 9 as an error and item 1 runs.
bool StatusNotifierItem::eventGroup(GDBusMethodInvocation* call, GVariant* events) {
  std::vector<GVariant*> errors;
  std::vector<int> clicked;
  const gsize count = g_variant_n_children(events);
  for (gsize i = 0; i < count; ++i) {
    GVariantPtr one(g_variant_get_child_value(events, i));
    // Each event is a tuple of id, event name, data and timestamp; the last two are not used.
    GVariantPtr idValue(g_variant_get_child_value(one.get(), 0)), eventValue(g_variant_get_child_value(one.get(), 1));
    const gint32 id = g_variant_get_int32(idValue.get());
    if (!known(id))
      errors.push_back(g_variant_new_int32(id));
    else if (g_strcmp0(g_variant_get_string(eventValue.get(), nullptr), "clicked") == 0)
      clicked.push_back(id);
  }
  quorix_bus_dbusmenu_complete_event_group(menu_.get(), call,
                                           g_variant_new_array(G_VARIANT_TYPE_INT32, errors.data(), errors.size()));
  for (int item : clicked) run(item);
  return true;
}

// FALSE means that the panel need not fetch the layout again before showing it: changes are
// announced as they happen by setLockEnabled() and setReplyOffered().
bool StatusNotifierItem::aboutToShow(GDBusMethodInvocation* call, gint) {
  quorix_bus_dbusmenu_complete_about_to_show(menu_.get(), call, FALSE);
  return true;
}

bool StatusNotifierItem::aboutToShowGroup(GDBusMethodInvocation* call, GVariant*) {
  quorix_bus_dbusmenu_complete_about_to_show_group(menu_.get(), call, noIds(), noIds());
  return true;
}

// Greying an item leaves the structure alone, so this sends new properties for the one item and
// keeps the layout revision.
void StatusNotifierItem::setLockEnabled(bool on) {
  if (on == lockEnabled_) return;
  lockEnabled_ = on;
  if (!menu_) return;
  GVariant* pair[] = {g_variant_new_int32(kLockItem), itemProperties(kLockItem)};
  GVariant* updated = g_variant_new_tuple(pair, 2);
  // The first array can infer its type from its one element; the second, of removed properties, is
  // empty and has to name it.
  quorix_bus_dbusmenu_emit_items_properties_updated(menu_.get(), g_variant_new_array(nullptr, &updated, 1),
                                                    g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0));
}

// The set of children changes here, so the panel is told to fetch the layout again from the root.
// The revision is raised before the signal, so that the signal and the getLayout() it prompts give
// the same new number.
void StatusNotifierItem::setReplyOffered(bool on) {
  if (on == replyOffered_) return;
  replyOffered_ = on;
  ++revision_;
  if (menu_) quorix_bus_dbusmenu_emit_layout_updated(menu_.get(), revision_, kRoot);
}

// Decides both what the layout lists and what run() accepts, so a hidden item cannot be triggered
// by its id.
bool StatusNotifierItem::shown(int id) const { return id != kReplyItem || replyOffered_; }

// The one source of properties for the layout, group and single queries, which keeps their answers
// consistent. The result is floating.
GVariant* StatusNotifierItem::itemProperties(int id) const {
  GVariantDict props;
  g_variant_dict_init(&props, nullptr);
  if (id == kRoot) {
    g_variant_dict_insert_value(&props, "children-display", g_variant_new_string("submenu"));
  } else {
    g_variant_dict_insert_value(&props, "label", g_variant_new_string(labelOf(id)));
    // What a screen reader says for the item (the panels' menus make it the item's name).
    g_variant_dict_insert_value(&props, "accessible-desc", g_variant_new_string(labelOf(id)));
    // Items other than the lock are enabled regardless of state.
    g_variant_dict_insert_value(&props, "enabled", g_variant_new_boolean(id != kLockItem || lockEnabled_));
    g_variant_dict_insert_value(&props, "visible", g_variant_new_boolean(shown(id)));
  }
  return g_variant_dict_end(&props);
}

// Builds id, properties and children. For the root with no reply offered the children are 1, 5, 2,
// 3; with one offered, 4 comes first. Any other id gets an empty child list, which also ends the
// recursion.
GVariant* StatusNotifierItem::layoutOf(int id, bool withChildren) const {
  std::vector<GVariant*> children;
  if (id == kRoot && withChildren)
    for (int child : kMenuOrder)
      if (shown(child)) children.push_back(g_variant_new_variant(layoutOf(child, false)));
  GVariant* fields[] = {g_variant_new_int32(id), itemProperties(id),
                        g_variant_new_array(G_VARIANT_TYPE_VARIANT, children.data(), children.size())};
  return g_variant_new_tuple(fields, 3);
}

void StatusNotifierItem::run(int menuItem) {
  // A greyed item a panel still lets through does nothing, nor one it still shows after the
  // message it was for is gone.
  if (menuItem == kLockItem && !lockEnabled_) return;
  // The root passes both checks, but it has no action below and so does nothing.
  if (!shown(menuItem)) return;
  // A copy: the action may replace the callbacks.
  std::function<void()> action = menuItem == kOpenItem    ? onOpen
                                 : menuItem == kReplyItem ? onReply
                                 : menuItem == kLockItem  ? onLock
                                 : menuItem == kSettingsItem ? onSettings
                                 : menuItem == kQuitItem ? onQuit
                                                         : nullptr;
  // A callback that the owner has not set is empty, and calling an empty std::function would
  // throw.
  if (action) action();
}
