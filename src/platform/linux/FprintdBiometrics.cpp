/*
 * Asks fprintd over D-Bus whether the user has enrolled fingers, and runs fingerprint
 * verifications. Both start with the same chain of asynchronous steps: bus, manager, default
 * reader, device proxy, with a null device when a link is missing. Availability then lists the
 * enrolled fingers and caches the answer, while a verification claims the reader, starts the scan
 * and waits for status signals. A verification ends once, giving back what it took from the reader
 * and posting its result to the main loop.
 */
#include "platform/linux/FprintdBiometrics.h"

#include <pwd.h>
#include <unistd.h>

#include <string>

#include "net.reactivated.Fprint.h"
#include "platform/core/GObjectPtr.h"
#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"
#include "platform/linux/BusCall.h"

namespace {

constexpr const char* kService = "net.reactivated.Fprint";
constexpr const char* kManagerPath = "/net/reactivated/Fprint/Manager";
constexpr const char* kManager = "net.reactivated.Fprint.Manager";
constexpr const char* kDevice = "net.reactivated.Fprint.Device";
// For the two queries only, 2 seconds each; the claim and verify calls pass -1, which is D-Bus's
// default timeout.
constexpr int kQueryTimeoutMs = 2000;

using Device = GObjectPtr<QuorixBusFprintDevice>;
using DeviceFound = std::function<void(Device)>;

// Empty when the user database has no entry for the uid.
std::string userName() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

// Making a proxy neither reads properties nor starts fprintd; the first method call does the
// starting.
constexpr auto kQuiet = GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES |
                                        G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START_AT_CONSTRUCTION);

void askDefaultDevice(GObjectPtr<QuorixBusFprintManager> manager, GDBusProxyFlags deviceFlags, DeviceFound found) {
  if (!manager) return found(nullptr);
  auto answered = dbus::reply([deviceFlags, found = std::move(found)](GObject* source, GAsyncResult* result) {
    auto* manager = QUORIX_BUS_FPRINT_MANAGER(source);
    GError* error = nullptr;
    gchar* path = nullptr;
    quorix_bus_fprint_manager_call_get_default_device_finish(manager, &path, result, &error);
    dbus::failed(error, kManager, "GetDefaultDevice");
    GCharPtr owned(path);
    // A failed call leaves the path null, so an error and a missing reader end the same way.
    if (!path || !*path) return found(nullptr);
    dbus::makeProxy(&quorix_bus_fprint_device_proxy_new, &quorix_bus_fprint_device_proxy_new_finish,
                    g_dbus_proxy_get_connection(G_DBUS_PROXY(manager)), deviceFlags, kService, path, kDevice, nullptr,
                    found);
  });
  quorix_bus_fprint_manager_call_get_default_device(manager.get(), G_DBUS_CALL_FLAGS_NONE, kQueryTimeoutMs, nullptr,
                                                    answered.callback, answered.data);
}

// The system bus, fprintd's default reader and a proxy for it, none of them waited for (starting
// fprintd can take seconds); `found(nullptr)` when any is missing.
void findDevice(const std::string& busAddress, GDBusProxyFlags deviceFlags, DeviceFound found) {
  // Picks both the call and its matching finish function; the two must agree, as the result of one
  // cannot be read by the other.
  const bool own = !busAddress.empty();
  auto connected = dbus::reply([own, deviceFlags, found = std::move(found)](GObject*, GAsyncResult* result) {
    GError* error = nullptr;
    auto bus = adoptGObject(own ? g_dbus_connection_new_for_address_finish(result, &error)
                                : g_bus_get_finish(result, &error));
    dbus::failed(error, kService, "(system bus)");
    if (!bus) return found(nullptr);
    dbus::makeProxy(&quorix_bus_fprint_manager_proxy_new, &quorix_bus_fprint_manager_proxy_new_finish, bus.get(),
                    GDBusProxyFlags(kQuiet | G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS), kService, kManagerPath,
                    kManager, nullptr, [deviceFlags, found](GObjectPtr<QuorixBusFprintManager> manager) {
                      askDefaultDevice(std::move(manager), deviceFlags, found);
                    });
  });
  if (!own) return g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, connected.callback, connected.data);
  g_dbus_connection_new_for_address(busAddress.c_str(),
                                    GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                    nullptr, nullptr, connected.callback, connected.data);
}

// One verification on one device: claim, start, wait for the final status, stop, release.
class Verification : public std::enable_shared_from_this<Verification> {
 public:
  Verification(Device device, std::function<void(bool)> reply) : device_(std::move(device)), reply_(std::move(reply)) {}

  void start() {
    // A deliberate cycle: the caller keeps no reference, and finish() breaks it.
    self_ = shared_from_this();  // alive until the verification ends
    // Connected before the claim, so that no status can arrive unheard.
    dbus::connect<const char*, gboolean>(device_.get(), "verify-status", guarded(weak_from_this(), &Verification::status));
    auto claimed = step("Claim", &quorix_bus_fprint_device_call_claim_finish, [](Verification& v, bool ok) {
      // Nothing is claimed or started yet, so finish() only reports the failure.
      if (!ok) return v.finish(false, false);
      v.claimed_ = true;
      auto started = v.step("VerifyStart", &quorix_bus_fprint_device_call_verify_start_finish,
                            [](Verification& v2, bool ok2) {
                              // The reader is claimed but not scanning: finish() skips VerifyStop
                              // and still sends Release.
                              if (!ok2) v2.finish(false, false);
                            });
      // "any" lets fprintd match against whichever finger is enrolled.
      quorix_bus_fprint_device_call_verify_start(v.device_.get(), "any", G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                 started.callback, started.data);
    });
    // An empty user name means the calling user to fprintd.
    quorix_bus_fprint_device_call_claim(device_.get(), "", G_DBUS_CALL_FLAGS_NONE, -1, nullptr, claimed.callback,
                                        claimed.data);
  }

 private:
  using Finish = gboolean (*)(QuorixBusFprintDevice*, GAsyncResult*, GError**);
  using Next = void (*)(Verification&, bool ok);

  // The answer to `method`; the call holds the verification until it comes.
  dbus::Reply step(const char* method, Finish finish, Next next) {
    // The closure owns the verification, so the answers to VerifyStop and Release still find it
    // after self_ is dropped. `next` is a plain function pointer, which is why it receives the
    // verification as an argument.
    return dbus::reply([self = shared_from_this(), method, finish, next](GObject*, GAsyncResult* result) {
      GError* error = nullptr;
      const bool ok = finish(self->device_.get(), result, &error);
      dbus::failed(error, kDevice, method);
      if (next) next(*self, ok);
    });
  }

  void status(const char* result, gboolean done) {
    const std::string status = result ? result : "";
    if (status == "verify-match") return finish(true, true);
    // A status that is not final, such as "verify-retry-scan", leaves the scan running;
    // "verify-no-match" comes with `done` set and ends it as a failure.
    if (done) finish(false, true);
  }

  void finish(bool matched, bool started) {
    // A further status or a late VerifyStart error may still come, and must neither answer twice
    // nor release twice.
    if (finished_) return;
    finished_ = true;
    if (started) {
      auto stopped = step("VerifyStop", &quorix_bus_fprint_device_call_verify_stop_finish, nullptr);
      quorix_bus_fprint_device_call_verify_stop(device_.get(), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, stopped.callback,
                                                stopped.data);
    }
    // Sent after VerifyStop without waiting for its answer; messages on one connection keep their
    // order, so the scan is stopped before the reader is given up.
    if (claimed_) {
      auto released = step("Release", &quorix_bus_fprint_device_call_release_finish, nullptr);
      quorix_bus_fprint_device_call_release(device_.get(), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, released.callback,
                                            released.data);
    }
    auto reply = std::move(reply_);
    // Posted, so the caller's code runs from the main loop and not inside a D-Bus callback.
    MainLoop::current().post([reply, matched] { reply(matched); });
    self_.reset();
  }

  Device device_;
  std::function<void(bool)> reply_;
  // claimed_ records that a Release is owed, finished_ that the result has been given.
  bool claimed_ = false, finished_ = false;
  std::shared_ptr<Verification> self_;
};

// Whether the default reader has enrolled fingers for this user; `done` gets the answer once.
void askAvailable(const std::string& busAddress, std::function<void(bool)> done) {
  findDevice(busAddress, GDBusProxyFlags(kQuiet | G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS), [done](Device device) {
    if (!device) return done(false);
    auto listed = dbus::reply([done](GObject* source, GAsyncResult* result) {
      GError* error = nullptr;
      gchar** fingers = nullptr;
      quorix_bus_fprint_device_call_list_enrolled_fingers_finish(QUORIX_BUS_FPRINT_DEVICE(source), &fingers, result,
                                                                 &error);
      dbus::failed(error, kDevice, "ListEnrolledFingers");
      GOwned<gchar*, g_strfreev> owned(fingers);
      // Null after an error and an empty list both count as no enrolled fingers.
      done(fingers && *fingers);
    });
    quorix_bus_fprint_device_call_list_enrolled_fingers(device.get(), userName().c_str(), G_DBUS_CALL_FLAGS_NONE,
                                                        kQueryTimeoutMs, nullptr, listed.callback, listed.data);
  });
}

}  // namespace

// Three questions before the first answer make one query and three replies. After that each
// question is answered from known_ at once, and a new query starts unless one is running. The
// object must be owned by a shared_ptr for the answer to find it.
void FprintdBiometrics::available(std::function<void(bool)> reply) {
  if (known_) reply(*known_);
  else waiting_.push_back(std::move(reply));
  if (asking_) return;
  asking_ = true;
  askAvailable(busAddress_, guarded(weak_from_this(), &FprintdBiometrics::answered));
}

void FprintdBiometrics::answered(bool available) {
  // Both fields are set before the replies run, so a reply that calls available() again gets the
  // new answer at once.
  asking_ = false;
  known_ = available;
  // Moved out first, so the loop does not walk a list that a reply could change.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& reply : waiting) reply(available);
}

void FprintdBiometrics::evaluate(const std::string&, const std::string&, std::function<void(bool)> reply) {
  findDevice(busAddress_, kQuiet, [reply](Device device) {
    // Posted like the result of a real scan, so in both cases the reply comes after evaluate() has
    // returned.
    if (!device) return MainLoop::current().post([reply] { reply(false); });
    // start() makes the object hold itself, so it outlives this temporary pointer.
    std::make_shared<Verification>(std::move(device), reply)->start();
  });
}
