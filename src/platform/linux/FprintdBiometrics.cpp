/*
 * Asks fprintd over the system bus whether the user has an enrolled finger, and runs one
 * fingerprint scan on request. The availability question is a chain of asynchronous calls whose
 * answer is kept in known_ and released to the replies queued in waiting_. A scan goes through
 * Claim, VerifyStart, the VerifyStatus signals, VerifyStop and Release, on an object that keeps
 * itself alive meanwhile. A call that fails on the way becomes a plain false for the caller.
 */
#include "platform/linux/FprintdBiometrics.h"

#include <gio/gio.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

#include "platform/core/GObjectPtr.h"
#include "platform/core/MainLoop.h"

namespace {

constexpr const char* kService = "net.reactivated.Fprint";
constexpr const char* kManagerPath = "/net/reactivated/Fprint/Manager";
constexpr const char* kManager = "net.reactivated.Fprint.Manager";
constexpr const char* kDevice = "net.reactivated.Fprint.Device";
constexpr int kQueryTimeoutMs = 2000;

// Empty when the password database has no entry for the user id.
std::string userName() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

// Blocks for up to kQueryTimeoutMs. Null stands for any failure, a reply of another type than
// replyType included, as the error itself is dropped.
GVariant* call(GDBusConnection* bus, const char* path, const char* iface, const char* method,
               GVariant* args, const GVariantType* replyType) {
  return g_dbus_connection_call_sync(bus, kService, path, iface, method, args, replyType, G_DBUS_CALL_FLAGS_NONE,
                                     kQueryTimeoutMs, nullptr, nullptr);
}

std::string defaultDevice(GDBusConnection* bus) {
  GVariantPtr reply(call(bus, kManagerPath, kManager, "GetDefaultDevice", nullptr, G_VARIANT_TYPE("(o)")));
  if (!reply) return {};
  const char* path = nullptr;
  // "&o" lends a pointer into the reply, so the path is copied into the returned string before the
  // reply is released.
  g_variant_get(reply.get(), "(&o)", &path);
  return path ? path : "";
}

// One verification on one device: claim, start, wait for the final status, stop, release.
class Verification : public std::enable_shared_from_this<Verification> {
 public:
  Verification(GDBusConnection* bus, std::string device, std::function<void(bool)> reply)
      : bus_(refGObject(bus)), device_(std::move(device)), reply_(std::move(reply)) {}
  ~Verification() {
    // The signal handler holds a bare pointer to this object, so it must not outlive it.
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  }

  void start() {
    self_ = shared_from_this();  // alive until the verification ends
    // Subscribed before the first call goes out, so a status sent right after VerifyStart is not
    // missed.
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_.get(), kService, kDevice, "VerifyStatus", device_.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &Verification::onStatus, this, nullptr);
    asyncCall("Claim", g_variant_new("(s)", ""), [](Verification* v, bool ok) {
      if (!ok) return v->finish(false, false);
      // Noted before VerifyStart, so that finish() gives the device back when that call fails:
      // then Release is sent but VerifyStop is not.
      v->claimed_ = true;
      v->asyncCall("VerifyStart", g_variant_new("(s)", "any"), [](Verification* v2, bool ok2) {
        if (!ok2) v2->finish(false, false);
      });
    });
  }

 private:
  using Step = void (*)(Verification*, bool);
  // Carries one call's owner and next step to onReply. The shared pointer keeps the verification
  // alive until the reply is in, even after finish() has dropped self_.
  struct Pending {
    std::shared_ptr<Verification> self;
    Step next;
  };

  void asyncCall(const char* method, GVariant* args, Step next) {
    auto* pending = new Pending{shared_from_this(), next};
    g_dbus_connection_call(bus_.get(), kService, device_.c_str(), kDevice, method, args, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &Verification::onReply, pending);
  }

  static void onReply(GObject* source, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    // No reply exactly when the call failed.
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
    bool ok = reply != nullptr;
    // VerifyStop and Release pass no next step: their outcome changes nothing.
    if (pending->next) pending->next(pending->self.get(), ok);
    delete pending;
  }

  static void onStatus(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* params, gpointer data) {
    auto* self = static_cast<Verification*>(data);
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(sb)"))) return;
    const char* result = nullptr;
    gboolean done = FALSE;
    g_variant_get(params, "(&sb)", &result, &done);
    std::string status = result ? result : "";
    // A match ends the scan whatever the flag says. Otherwise only a final status does:
    // ("verify-retry-scan", false) keeps waiting for the finger, ("verify-no-match", true)
    // finishes with false.
    if (status == "verify-match") return self->finish(true, true);
    if (done) self->finish(false, true);
  }

  // The first call wins and later statuses are ignored. `started` tells whether VerifyStart
  // succeeded and so needs its VerifyStop, which goes out before Release.
  void finish(bool matched, bool started) {
    if (finished_) return;
    finished_ = true;
    if (started) asyncCall("VerifyStop", nullptr, nullptr);
    if (claimed_) asyncCall("Release", nullptr, nullptr);
    // The reply is moved into the posted task, which therefore does not depend on this object
    // still being there.
    auto reply = std::move(reply_);
    MainLoop::current().post([reply, matched] { reply(matched); });
    self_.reset();
  }

  GObjectPtr<GDBusConnection> bus_;
  std::string device_;
  std::function<void(bool)> reply_;
  guint subscription_ = 0;
  bool claimed_ = false, finished_ = false;
  std::shared_ptr<Verification> self_;
};

// The availability question as a chain of calls on the system bus, none of them waited for:
// the bus, the default device, its enrolled fingers. `done` gets the answer once.
class AvailabilityQuery {
 public:
  static void start(std::function<void(bool)> done) {
    g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, &AvailabilityQuery::busFound, new AvailabilityQuery{std::move(done)});
  }

 private:
  explicit AvailabilityQuery(std::function<void(bool)> done) : done_(std::move(done)) {}

  // Deletes the query, so callers return at once and do not touch `self` afterwards.
  void finish(bool available) {
    done_(available);
    delete this;
  }

  static void busFound(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<AvailabilityQuery*>(data);
    self->bus_ = adoptGObject(g_bus_get_finish(result, nullptr));
    if (!self->bus_) return self->finish(false);
    g_dbus_connection_call(self->bus_.get(), kService, kManagerPath, kManager, "GetDefaultDevice", nullptr,
                           G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kQueryTimeoutMs, nullptr,
                           &AvailabilityQuery::deviceFound, self);
  }

  static void deviceFound(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<AvailabilityQuery*>(data);
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
    const char* path = nullptr;
    if (reply) g_variant_get(reply.get(), "(&o)", &path);
    // No reply and an empty path both mean there is no reader to ask about.
    if (!path || !*path) return self->finish(false);
    g_dbus_connection_call(self->bus_.get(), kService, path, kDevice, "ListEnrolledFingers",
                           g_variant_new("(s)", userName().c_str()), G_VARIANT_TYPE("(as)"),
                           G_DBUS_CALL_FLAGS_NONE, kQueryTimeoutMs, nullptr, &AvailabilityQuery::fingersListed, self);
  }

  static void fingersListed(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<AvailabilityQuery*>(data);
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
    if (!reply) return self->finish(false);
    GVariantPtr fingers(g_variant_get_child_value(reply.get(), 0));
    // An error and an empty list both come out as false; one enrolled finger is enough for true.
    self->finish(g_variant_n_children(fingers.get()) > 0);
  }

  std::function<void(bool)> done_;
  GObjectPtr<GDBusConnection> bus_;
};

}  // namespace

// With an earlier answer the reply runs inside this call, otherwise it is queued. Either way a
// query is started unless one is under way, so three early questions share one query.
void FprintdBiometrics::available(std::function<void(bool)> reply) {
  if (known_) reply(*known_);
  else waiting_.push_back(std::move(reply));
  if (asking_) return;
  asking_ = true;
  // Weak, so a pending query does not prolong this object's life. If the object is gone by then,
  // the answer is dropped.
  std::weak_ptr<FprintdBiometrics> weak = weak_from_this();
  AvailabilityQuery::start([weak](bool available) {
    if (auto self = weak.lock()) self->answered(available);
  });
}

// The state is updated before the replies run, so one that calls available() again gets this
// answer at once and may start the next query.
void FprintdBiometrics::answered(bool available) {
  asking_ = false;
  known_ = available;
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& reply : waiting) reply(available);
}

// Looks up the bus and the device synchronously, then returns while the scan goes on. Neither text
// is used. Without a device the false is posted to the main loop, not called from here, just as a
// scan's result is.
void FprintdBiometrics::evaluate(const std::string&, const std::string&, std::function<void(bool)> reply) {
  auto bus = adoptGObject(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
  std::string device = bus ? defaultDevice(bus.get()) : "";
  if (device.empty()) {
    MainLoop::current().post([reply] { reply(false); });
    return;
  }
  std::make_shared<Verification>(bus.get(), device, std::move(reply))->start();
}
