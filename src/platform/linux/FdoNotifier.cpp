/*
 * Sends notifications to the desktop's service over D-Bus, one at a time, and passes the user's
 * reactions back. post() queues and pump() moves the queue on: it asks for capabilities if they
 * are unknown, then sends one item and waits. Each answer calls pump() again. Without a bus, or
 * when a send fails, the item goes to the fallback notifier. Two maps tie our ids to the
 * service's, for replacing and for incoming signals. State has no lock, so calls belong on the
 * thread that receives the D-Bus callbacks.
 */
#include "platform/linux/FdoNotifier.h"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/GObjectPtr.h"
#include "platform/linux/SessionBus.h"

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 5000;

}  // namespace

// Must be owned by a shared_ptr before start() runs, as the callbacks get their weak pointers from
// weak_from_this().
struct FdoNotifier::State : std::enable_shared_from_this<State> {
  Identity identity;
  std::shared_ptr<Notifier> fallback;
  GObjectPtr<GDBusConnection> bus;
  Responses responses;
  // Absent until the first notification needs it. An empty result is kept too, so the lookup isn't
  // repeated.
  std::optional<std::string> icon;
  std::optional<std::vector<std::string>> capabilities;  // absent until the service has said
  // At most one of these is true, and while one is, pump() does nothing; the pending answer
  // restarts it.
  bool asking = false, sending = false;
  std::deque<Notification> queue;
  std::map<std::string, guint32> serverIds;  // our id → the service's
  struct Shown {
    std::string id, route;
  };
  // The reverse of serverIds, with the route to open. Signals about ids not in it are ignored,
  // which filters out other programs' notifications.
  std::map<guint32, Shown> shown;
  guint subscription = 0, watch = 0;
  std::string owner;  // the service's unique name while there is one

  using Weak = std::weak_ptr<State>;
  Weak* weak() { return new Weak(weak_from_this()); }
  // Frees the weak pointer, so it suits only calls answered once. Signal handlers and the name
  // watcher get the same pointer again and again, and must lock it without freeing it.
  static std::shared_ptr<State> from(gpointer data) {
    std::unique_ptr<Weak> weak(static_cast<Weak*>(data));
    return weak->lock();
  }

  // False also while the capabilities are unknown.
  bool has(const char* capability) const {
    return capabilities && std::find(capabilities->begin(), capabilities->end(), capability) != capabilities->end();
  }

  void start() {
    if (!bus) return;
    // No member is given, so one handler receives the interface's signals and received() sorts
    // them by name.
    subscription = g_dbus_connection_signal_subscribe(
        bus.get(), kName, kName, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &State::signal,
        new Weak(weak_from_this()), [](gpointer data) { delete static_cast<Weak*>(data); });
    // A service that comes or goes (a restart, another one) has its own capabilities and ids.
    watch = g_bus_watch_name_on_connection(
        bus.get(), kName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char* owner, gpointer data) { ownerChanged(data, owner); },
        [](GDBusConnection*, const char*, gpointer data) { ownerChanged(data, ""); }, new Weak(weak_from_this()),
        [](gpointer data) { delete static_cast<Weak*>(data); });
  }
  void stop() {
    if (subscription) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    if (watch) g_bus_unwatch_name(watch);
    subscription = watch = 0;
  }

  // The old service's ids mean nothing to the next one: replacing by them could hit another
  // notification.
  static void ownerChanged(gpointer data, const char* owner) {
    auto self = static_cast<Weak*>(data)->lock();
    if (!self || self->owner == owner) return;
    // Nothing is cleared when a first owner appears. Our own call may have started that service,
    // and its answers may already be stored.
    if (!self->owner.empty()) {
      self->capabilities.reset();
      self->serverIds.clear();
      self->shown.clear();
    }
    self->owner = owner;
  }

  // Safe to call at any time, since it returns at once when a call is pending or the queue is
  // empty. Sending in sequence matters: a second post with the same id must find the number that
  // the first one got in order to replace it.
  void pump() {
    if (asking || sending || queue.empty()) return;
    if (!bus) {
      // Without a bus the queue is emptied in one go; if there is no fallback either, the items
      // are dropped.
      while (!queue.empty()) {
        if (fallback) fallback->post(queue.front());
        queue.pop_front();
      }
      return;
    }
    if (!capabilities) return askCapabilities();
    // Copied, because popping the queue destroys the original.
    Notification n = queue.front();
    queue.pop_front();
    sending = true;
    notify(n);
  }

  void askCapabilities() {
    asking = true;
    g_dbus_connection_call(bus.get(), kName, kPath, kName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &State::capabilitiesAnswered, weak());
  }
  static void capabilitiesAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
    auto self = from(data);
    if (!self) return;
    self->asking = false;
    std::vector<std::string> list;
    if (reply) {
      GVariantPtr items(g_variant_get_child_value(reply.get(), 0));
      gsize count = g_variant_n_children(items.get());
      for (gsize i = 0; i < count; ++i) {
        GVariantPtr item(g_variant_get_child_value(items.get(), i));
        list.emplace_back(g_variant_get_string(item.get(), nullptr));
      }
    }
    // A failed call stores an empty list, which means "no extras" and not "unknown". Leaving it
    // absent would make pump() ask again without end; this way the notification is still sent, and
    // a failure there leads to the fallback.
    self->capabilities = std::move(list);
    self->pump();
  }

  // Builds the arguments of Notify. The returned value is floating and the call takes it over.
  GVariant* arguments(const Notification& n) {
    if (!icon) icon = identity.icon ? identity.icon() : std::string();
    // With this capability the service offers a text field and answers by NotificationReplied;
    // otherwise the button comes back as ActionInvoked and the client opens its own answer.
    const bool inlineReply = n.conversation && has("inline-reply");
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // Actions are a flat list of key and label pairs, so entries must be added two at a time.
    // "default" is the click on the notification itself.
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Открыть");
    if (n.conversation) {
      g_variant_builder_add(&actions, "s", inlineReply ? kInlineReplyAction : kAnswerAction);
      g_variant_builder_add(&actions, "s", "Ответить");
      g_variant_builder_add(&actions, "s", kLaterAction);
      g_variant_builder_add(&actions, "s", "Позже");
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    if (!identity.desktopEntry.empty())
      g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(identity.desktopEntry.c_str()));
    if (n.conversation) g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string(kCategory));
    // The chime is the client's own, sounded by the page's "sound".
    g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    // The specification wants a single byte here; 1 is normal urgency.
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
    g_variant_builder_add(&hints, "{sv}", "sender-pid", g_variant_new_int64(::getpid()));
    if (inlineReply)
      g_variant_builder_add(&hints, "{sv}", "x-kde-reply-placeholder-text", g_variant_new_string("Ответ посетителю…"));
    // Where the service reads markup, a visitor's "<" or "&" must stay text.
    GCharPtr body(has("body-markup") ? g_markup_escape_text(n.body.c_str(), -1) : g_strdup(n.body.c_str()));
    auto previous = serverIds.find(n.id);
    // Zero asks for a new notification. If "c1" was last shown as 7, a new post for "c1" sends 7
    // and takes its place.
    guint32 replaces = previous == serverIds.end() ? 0 : previous->second;
    // Both builders are used up by this call and need no clearing. The final -1 leaves the display
    // time to the service.
    return g_variant_new("(susssasa{sv}i)", identity.name.c_str(), replaces, icon->c_str(), n.title.c_str(),
                         body.get(), &actions, &hints, -1);
  }

  // Keeps a copy of the notification, as the answer needs its id and route, or the whole of it for
  // the fallback.
  struct Call {
    Weak state;
    Notification notification;
  };
  void notify(const Notification& n) {
    g_dbus_connection_call(bus.get(), kName, kPath, kName, "Notify", arguments(n), G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &State::notified,
                           new Call{weak_from_this(), n});
  }
  static void notified(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
    auto self = call->state.lock();
    if (!self) return;
    // Cleared before pump() below, which would otherwise return at once and leave the queue stuck.
    self->sending = false;
    const Notification& n = call->notification;
    if (reply) {
      guint32 id = 0;
      g_variant_get(reply.get(), "(u)", &id);
      auto previous = self->serverIds.find(n.id);
      // The service may ignore the request to replace. If "c1" was 7 and comes back as 9, entry 7
      // is removed, and later signals for it are ignored.
      if (previous != self->serverIds.end() && previous->second != id) self->shown.erase(previous->second);
      self->serverIds[n.id] = id;
      self->shown[id] = {n.id, n.route};
    } else {
      // Nobody took it: the service may come back, with capabilities of its own.
      self->capabilities.reset();
      // The failed item isn't tried again on the bus. The next one in the queue asks for
      // capabilities first.
      if (self->fallback) self->fallback->post(n);
    }
    self->pump();
  }

  static void signal(GDBusConnection*, const char*, const char*, const char*, const char* member, GVariant* parameters,
                     gpointer data) {
    // The locked pointer keeps State alive while a response runs, even if that response destroys
    // the notifier.
    auto self = static_cast<Weak*>(data)->lock();
    if (self) self->received(member, parameters);
  }
  // Each branch checks the signature before unpacking, so a signal of another shape is ignored.
  // Strings read with "&s" are borrowed from the parameters.
  void received(const std::string& member, GVariant* parameters) {
    guint32 id = 0;
    if (member == "ActivationToken" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      const char* token = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &token);
      // The token comes before the action it belongs to, so it is passed on at once, ready when
      // the action opens a window.
      if (shown.count(id) && token && *token && identity.activation) identity.activation(token);
    } else if (member == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      const char* key = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &key);
      auto it = shown.find(id);
      if (it == shown.end()) return;
      // Copied because a response may change the map and so invalidate the iterator.
      const State::Shown s = it->second;
      std::string action = key ? key : "";
      if (action == "default" && responses.open) responses.open(s.route);
      if (action == kAnswerAction && responses.answer) responses.answer(s.id);
    } else if (member == "NotificationReplied" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      const char* text = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &text);
      auto it = shown.find(id);
      if (it != shown.end() && responses.reply) responses.reply(it->second.id, text ? text : "");
    } else if (member == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
      auto it = shown.find(id);
      if (it == shown.end()) return;
      auto server = serverIds.find(it->second.id);
      // Forgetting the number makes the next post with this id send 0 and appear anew, instead of
      // replacing something already closed.
      if (server != serverIds.end() && server->second == id) serverIds.erase(server);
      shown.erase(it);
    }
  }
};

FdoNotifier::FdoNotifier(Identity identity, std::shared_ptr<Notifier> fallback, std::string busAddress)
    : state_(std::make_shared<State>()) {
  state_->identity = std::move(identity);
  state_->fallback = std::move(fallback);
  state_->bus = desktop::sessionBus(busAddress);
  // Comes last, since it needs the bus and hands out weak pointers to the finished State.
  state_->start();
}

// Items still queued are dropped, and a call under way finds its weak pointer expired when it is
// answered.
FdoNotifier::~FdoNotifier() { state_->stop(); }

// Returns before the service has answered; the rest of the queue moves on from the callbacks.
void FdoNotifier::post(const Notification& notification) {
  state_->queue.push_back(notification);
  state_->pump();
}

void FdoNotifier::respond(Responses responses) {
  state_->responses = std::move(responses);
  // The fallback gets the same handlers, so a notification it shows reacts like one sent over the
  // bus.
  if (state_->fallback) state_->fallback->respond(state_->responses);
}
