/*
 * Posts notifications over D-Bus one call at a time and routes the service's signals back to the
 * client's handlers. A posted notification waits in a queue until the proxy is made and the
 * service's capabilities are known; each answer then pumps the queue again. Two maps tie the
 * client's ids to the service's numbers, so that a later post can replace an earlier one and a
 * signal can find its notification. Without a proxy, or when a call fails, the notification goes
 * to the fallback. The state is shared and callbacks hold it weakly, so a late answer cannot reach
 * a destroyed notifier.
 */
#include "platform/linux/FdoNotifier.h"

#include <glib/gi18n.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "org.freedesktop.Notifications.h"
#include "platform/core/GObjectPtr.h"
#include "platform/core/Guard.h"
#include "platform/linux/BusCall.h"
#include "platform/linux/SessionBus.h"

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// Bounds how long one unanswered call can hold up the queue, since the next one waits for it: 5
// seconds.
constexpr int kCallTimeoutMs = 5000;

}  // namespace

struct FdoNotifier::State : std::enable_shared_from_this<State> {
  Identity identity;
  std::shared_ptr<Notifier> fallback;
  GObjectPtr<GDBusConnection> bus;
  GObjectPtr<QuorixBusNotifications> service;  // the proxy, once made
  GObjectPtr<GCancellable> cancel = adoptGObject(g_cancellable_new());
  bool making = false;
  Responses responses;
  // Absent until the first post asks for it; an empty answer is kept too, so the question is not
  // repeated.
  std::optional<std::string> icon;
  std::optional<std::vector<std::string>> capabilities;  // absent until the service has said
  // At most one of these is set at a time, and either one holds the queue back.
  bool asking = false, sending = false;
  std::deque<Notification> queue;
  std::map<std::string, guint32> serverIds;  // our id → the service's
  struct Shown {
    std::string id, route;
  };
  // The reverse of serverIds, with the route a click opens; signals carry only the service's
  // number.
  std::map<guint32, Shown> shown;
  std::string owner;  // the service's unique name while there is one

  // False as well while the capabilities are still unknown.
  bool has(const char* capability) const {
    return capabilities && std::find(capabilities->begin(), capabilities->end(), capability) != capabilities->end();
  }

  void start() {
    // With no bus the proxy stays null and `making` false, so the first post goes straight to the
    // fallback.
    if (!bus) return;
    making = true;
    // The service may start at the first call, not at the proxy's making; its properties are
    // not ours to read.
    dbus::makeProxy(&quorix_bus_notifications_proxy_new, &quorix_bus_notifications_proxy_new_finish, bus.get(),
                    GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES |
                                    G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START_AT_CONSTRUCTION),
                    kName, kPath, kName, cancel.get(), guarded(weak_from_this(), &State::made));
  }
  void made(GObjectPtr<QuorixBusNotifications> proxy) {
    // Cleared whether or not there is a proxy, or pump() would hold the queue forever.
    making = false;
    service = std::move(proxy);
    if (service) {
      auto weak = weak_from_this();
      dbus::connect<guint, const char*>(service.get(), "action-invoked", guarded(weak, &State::actionInvoked));
      dbus::connect<guint, const char*>(service.get(), "activation-token", guarded(weak, &State::activationToken));
      dbus::connect<guint, const char*>(service.get(), "notification-replied", guarded(weak, &State::replied));
      dbus::connect<guint, guint>(service.get(), "notification-closed", guarded(weak, &State::closed));
      // A service that comes or goes (a restart, another one) has its own capabilities and ids.
      dbus::connect<GParamSpec*>(service.get(), "notify::g-name-owner",
                                 guarded(weak, [](State& self, GParamSpec*) { self.ownerChanged(); }));
      // The signal reports only later changes, so an owner that is already there is read once by
      // hand.
      ownerChanged();
    }
    pump();
  }
  // What is still on its way answers nobody; the handlers go with the proxy.
  void stop() { g_cancellable_cancel(cancel.get()); }

  void ownerChanged() {
    GCharPtr now(g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service.get())));
    const std::string next = now ? now.get() : "";
    if (owner == next) return;
    // An owner appearing where there was none clears nothing. In a restart the owner goes from
    // ":1.5" to empty to ":1.9", and the first step has already dropped the old numbers and
    // capabilities.
    if (!owner.empty()) {
      capabilities.reset();
      serverIds.clear();
      shown.clear();
    }
    owner = next;
  }

  void pump() {
    // Every path that clears one of these flags calls pump() again, which is what keeps the queue
    // moving.
    if (making || asking || sending || queue.empty()) return;
    if (!service) {
      while (!queue.empty()) {
        if (fallback) fallback->post(queue.front());
        queue.pop_front();
      }
      return;
    }
    // The notification stays queued meanwhile; the answer calls pump() again, which then sends it.
    if (!capabilities) return askCapabilities();
    Notification n = queue.front();
    queue.pop_front();
    sending = true;
    notify(n);
  }

  void askCapabilities() {
    asking = true;
    auto answered = dbus::reply(guarded(weak_from_this(), [](State& self, GObject*, GAsyncResult* result) {
      GError* error = nullptr;
      gchar** names = nullptr;
      quorix_bus_notifications_call_get_capabilities_finish(self.service.get(), &names, result, &error);
      dbus::failed(error, kName, "GetCapabilities");
      GOwned<gchar*, g_strfreev> owned(names);
      self.asking = false;
      std::vector<std::string> list;
      for (gchar** name = names; name && *name; ++name) list.emplace_back(*name);
      // A failed call leaves an empty list, not an absent one. pump() then goes on to Notify with
      // plain features instead of asking again without end.
      self.capabilities = std::move(list);
      self.pump();
    }));
    quorix_bus_notifications_call_get_capabilities(service.get(), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancel.get(),
                                                   answered.callback, answered.data);
  }

  // The returned variant is floating, and the Notify call it is passed to takes it over.
  GVariant* hints(const Notification& n, bool inlineReply) const {
    GVariantDict out;
    g_variant_dict_init(&out, nullptr);
    if (!identity.desktopEntry.empty())
      g_variant_dict_insert_value(&out, "desktop-entry", g_variant_new_string(identity.desktopEntry.c_str()));
    if (n.conversation) g_variant_dict_insert_value(&out, "category", g_variant_new_string(kCategory));
    // The chime is the client's own, sounded by the page's "sound".
    g_variant_dict_insert_value(&out, "suppress-sound", g_variant_new_boolean(TRUE));
    // Hints are typed: urgency has to be a byte, where 1 is normal, and a plain integer would be a
    // different type on the bus.
    g_variant_dict_insert_value(&out, "urgency", g_variant_new_byte(1));
    g_variant_dict_insert_value(&out, "sender-pid", g_variant_new_int64(::getpid()));
    if (inlineReply)
      g_variant_dict_insert_value(&out, "x-kde-reply-placeholder-text", g_variant_new_string(_("Ответ посетителю…")));
    return g_variant_dict_end(&out);
  }

  void notify(const Notification& n) {
    if (!icon) icon = identity.icon ? identity.icon() : std::string();
    const bool inlineReply = n.conversation && has("inline-reply");
    // Keys and labels alternate, closed by a null. "default" is the key sent for a click on the
    // notification itself.
    std::vector<const char*> actions{"default", _("Открыть")};
    if (n.conversation)
      actions.insert(actions.end(), {inlineReply ? kInlineReplyAction : kAnswerAction, _("Ответить"), kLaterAction,
                                     _("Позже")});
    actions.push_back(nullptr);
    // Where the service reads markup, a visitor's "<" or "&" must stay text.
    GCharPtr body(has("body-markup") ? g_markup_escape_text(n.body.c_str(), -1) : g_strdup(n.body.c_str()));
    auto previous = serverIds.find(n.id);
    // Zero asks for a new notification. If this id was last shown as 7, 7 is sent and the service
    // puts the new text in its place.
    const guint32 replaces = previous == serverIds.end() ? 0 : previous->second;
    // `n` is captured by value, because the caller's copy is gone by the time the answer comes.
    auto answered = dbus::reply(guarded(weak_from_this(), [n](State& self, GObject*, GAsyncResult* result) {
      GError* error = nullptr;
      guint id = 0;
      const bool ok = quorix_bus_notifications_call_notify_finish(self.service.get(), &id, result, &error);
      dbus::failed(error, kName, "Notify");
      self.notified(n, ok ? std::optional<guint32>(id) : std::nullopt);
    }));
    // The -1 after the hints leaves the display time to the service.
    quorix_bus_notifications_call_notify(service.get(), identity.name.c_str(), replaces, icon->c_str(), n.title.c_str(),
                                         body.get(), actions.data(), hints(n, inlineReply), -1, G_DBUS_CALL_FLAGS_NONE,
                                         kCallTimeoutMs, cancel.get(), answered.callback, answered.data);
  }
  void notified(const Notification& n, std::optional<guint32> id) {
    // Cleared before anything else, so that the pump() at the end can send the next one.
    sending = false;
    if (id) {
      auto previous = serverIds.find(n.id);
      // The service may answer with another number than the one to replace; the old number then no
      // longer leads to this notification.
      if (previous != serverIds.end() && previous->second != *id) shown.erase(previous->second);
      serverIds[n.id] = *id;
      shown[*id] = {n.id, n.route};
    } else {
      // Nobody took it: the service may come back, with capabilities of its own.
      capabilities.reset();
      if (fallback) fallback->post(n);
    }
    pump();
  }

  void activationToken(guint32 id, const char* token) {
    // A number missing from `shown` is not a notification being tracked, so its token is ignored.
    if (shown.count(id) && token && *token && identity.activation) identity.activation(token);
  }
  void actionInvoked(guint32 id, const char* key) {
    auto it = shown.find(id);
    if (it == shown.end()) return;
    // A copy, since the handler may lead to changes in `shown` that would invalidate the iterator.
    const Shown s = it->second;
    const std::string action = key ? key : "";
    if (action == "default" && responses.open) responses.open(s.route);
    if (action == kAnswerAction && responses.answer) responses.answer(s.id);
  }
  void replied(guint32 id, const char* text) {
    auto it = shown.find(id);
    if (it != shown.end() && responses.reply) responses.reply(it->second.id, text ? text : "");
  }
  void closed(guint32 id, guint32) {
    auto it = shown.find(id);
    if (it == shown.end()) return;
    auto server = serverIds.find(it->second.id);
    // Forgotten only while it still names the closed number, so a newer number for the same id
    // stays available for replacing.
    if (server != serverIds.end() && server->second == id) serverIds.erase(server);
    shown.erase(it);
  }
};

// The state must already belong to a shared_ptr when start() runs, because the callbacks are bound
// through weak_from_this().
FdoNotifier::FdoNotifier(Identity identity, std::shared_ptr<Notifier> fallback, std::string busAddress)
    : state_(std::make_shared<State>()) {
  state_->identity = std::move(identity);
  state_->fallback = std::move(fallback);
  state_->bus = desktop::sessionBus(busAddress);
  state_->start();
}

FdoNotifier::~FdoNotifier() { state_->stop(); }

void FdoNotifier::post(const Notification& notification) {
  // One waiting per id: the service would only put the later one in the earlier one's place, and
  // a conversation writing faster than the service answers must not grow the queue.
  auto& queue = state_->queue;
  auto same = std::find_if(queue.begin(), queue.end(), [&](const Notification& q) { return q.id == notification.id; });
  // The newer text takes over the waiting one's turn instead of going to the back.
  if (same != queue.end())
    *same = notification;
  else
    queue.push_back(notification);
  state_->pump();
}

void FdoNotifier::respond(Responses responses) {
  state_->responses = std::move(responses);
  // The fallback gets the same handlers, so a click on a notification it posted is answered alike.
  if (state_->fallback) state_->fallback->respond(state_->responses);
}
