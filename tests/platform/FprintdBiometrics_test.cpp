// The fingerprint reader through fprintd on a private bus, the stand-in made of the same
// interface file: answers come later on the main loop, never inside the call.
#include "platform/linux/FprintdBiometrics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net.reactivated.Fprint.h"
#include "support/PrivateBus.h"
#include "support/Pump.h"

namespace {

// Tests FprintdBiometrics against a fake fprintd that serves a manager and one device on a private
// bus. The manager answers with this path as the default device; the device lists the fingers it
// was built with, reports the match it was told to, and writes the claim, verify and release calls
// into a list. The fake and the reader share the test's main loop, so answers arrive only while
// the test pumps it. One test asks whether the reader is available, the other follows a whole
// verification.
constexpr const char* kDevicePath = "/net/reactivated/Fprint/Device/0";

// Once constructed, it has waited for its service name, so a reader made afterwards can find it.
// The signal handlers keep a raw pointer to the object, which is why it must stay in place and
// cannot be copied.
class FakeFprintd {
 public:
  FakeFprintd(const std::string& address, std::vector<std::string> fingers, bool matches)
      : fingers_(std::move(fingers)), matches_(matches) {
    // A connection of its own makes the fake a separate peer of the reader. The message bus flag
    // has GIO register with the bus, without which no name could be owned.
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    manager_ = quorix_bus_fprint_manager_skeleton_new();
    device_ = quorix_bus_fprint_device_skeleton_new();
    // Each handler sends its reply through the matching complete function and returns TRUE to say
    // that the call is taken; FALSE would have GDBus answer with an error. The plus sign turns the
    // lambda into the plain function pointer that G_CALLBACK needs.
    g_signal_connect(manager_, "handle-get-default-device",
                     G_CALLBACK(+[](QuorixBusFprintManager* m, GDBusMethodInvocation* call, gpointer) -> gboolean {
                       quorix_bus_fprint_manager_complete_get_default_device(m, call, kDevicePath);
                       return TRUE;
                     }),
                     nullptr);
    g_signal_connect(device_, "handle-list-enrolled-fingers",
                     G_CALLBACK(+[](QuorixBusFprintDevice* d, GDBusMethodInvocation* call, const char*,
                                    FakeFprintd* self) -> gboolean {
                       // The reply wants an array of C strings closed by a null. The pointers
                       // borrow from fingers_, and with no fingers the array holds just the null,
                       // which makes an empty list.
                       std::vector<const char*> names;
                       for (const auto& f : self->fingers_) names.push_back(f.c_str());
                       names.push_back(nullptr);
                       quorix_bus_fprint_device_complete_list_enrolled_fingers(d, call, names.data());
                       return TRUE;
                     }),
                     this);
    g_signal_connect(device_, "handle-claim",
                     G_CALLBACK(+[](QuorixBusFprintDevice* d, GDBusMethodInvocation* call, const char*,
                                    FakeFprintd* self) -> gboolean {
                       self->steps.push_back("Claim");
                       quorix_bus_fprint_device_complete_claim(d, call);
                       return TRUE;
                     }),
                     this);
    g_signal_connect(device_, "handle-verify-start",
                     G_CALLBACK(+[](QuorixBusFprintDevice* d, GDBusMethodInvocation* call, const char* finger,
                                    FakeFprintd* self) -> gboolean {
                       self->steps.push_back(std::string("VerifyStart ") + finger);
                       quorix_bus_fprint_device_complete_verify_start(d, call);
                       // The status goes out after the reply to VerifyStart, so the caller first
                       // learns that the scan began and then how it ended. TRUE marks the scan as
                       // done.
                       quorix_bus_fprint_device_emit_verify_status(d, self->matches_ ? "verify-match" : "verify-no-match",
                                                                   TRUE);
                       return TRUE;
                     }),
                     this);
    g_signal_connect(device_, "handle-verify-stop",
                     G_CALLBACK(+[](QuorixBusFprintDevice* d, GDBusMethodInvocation* call, FakeFprintd* self) -> gboolean {
                       self->steps.push_back("VerifyStop");
                       quorix_bus_fprint_device_complete_verify_stop(d, call);
                       return TRUE;
                     }),
                     this);
    g_signal_connect(device_, "handle-release",
                     G_CALLBACK(+[](QuorixBusFprintDevice* d, GDBusMethodInvocation* call, FakeFprintd* self) -> gboolean {
                       self->steps.push_back("Release");
                       quorix_bus_fprint_device_complete_release(d, call);
                       return TRUE;
                     }),
                     this);
    // Both objects are exported before the name is requested, so whoever sees the name appear
    // finds them already there.
    g_dbus_interface_skeleton_export(G_DBUS_INTERFACE_SKELETON(manager_), connection_,
                                     "/net/reactivated/Fprint/Manager", nullptr);
    g_dbus_interface_skeleton_export(G_DBUS_INTERFACE_SKELETON(device_), connection_, kDevicePath, nullptr);
    owner_ = g_bus_own_name_on_connection(connection_, "net.reactivated.Fprint", G_BUS_NAME_OWNER_FLAGS_NONE,
                                          +[](GDBusConnection*, const char*, gpointer self) {
                                            static_cast<FakeFprintd*>(self)->owned_ = true;
                                          },
                                          nullptr, this, nullptr);
    // The name is granted through a callback on the main loop, so the constructor has to pump
    // before it can return a reachable service.
    pumpUntil([this] { return owned_; });
  }
  // Takes things down in reverse: the name first, then the objects, then the connection. The last
  // pump lets work left on the main loop finish while the private bus is still there.
  ~FakeFprintd() {
    g_bus_unown_name(owner_);
    g_dbus_interface_skeleton_unexport(G_DBUS_INTERFACE_SKELETON(manager_));
    g_dbus_interface_skeleton_unexport(G_DBUS_INTERFACE_SKELETON(device_));
    g_object_unref(manager_);
    g_object_unref(device_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    pumpPending();
  }
  FakeFprintd(const FakeFprintd&) = delete;
  FakeFprintd& operator=(const FakeFprintd&) = delete;

  // Device calls in the order they arrived. Listing the fingers is not recorded, so a full
  // verification leaves exactly four entries.
  std::vector<std::string> steps;

 private:
  std::vector<std::string> fingers_;
  bool matches_;
  GDBusConnection* connection_ = nullptr;
  QuorixBusFprintManager* manager_ = nullptr;
  QuorixBusFprintDevice* device_ = nullptr;
  guint owner_ = 0;
  bool owned_ = false;
};

TEST(FprintdBiometrics, AvailableIsAnsweredLaterByTheReader) {
  struct Case {
    const char* what;
    bool service;
    std::vector<std::string> fingers;
    bool available;
  };
  const Case cases[] = {
      {"a finger enrolled", true, {"right-index-finger"}, true},
      {"none enrolled", true, {}, false},
      {"no fprintd", false, {}, false},
  };
  for (const Case& c : cases) {
    PrivateBus bus;
    // Left null, nobody owns the fprintd name on this bus. Declared after the bus, the fake is
    // destroyed before it.
    std::unique_ptr<FakeFprintd> fprintd;
    if (c.service) fprintd = std::make_unique<FakeFprintd>(bus.address(), c.fingers, true);
    auto reader = std::make_shared<FprintdBiometrics>(bus.address());
    // Empty means no answer yet, which a plain bool could not tell from an answer of false.
    std::optional<bool> answer;
    reader->available([&](bool available) { answer = available; });
    EXPECT_FALSE(answer.has_value()) << c.what << ": not known yet inside the call";
    ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); })) << c.what;
    EXPECT_EQ(*answer, c.available) << c.what;
  }
}

TEST(FprintdBiometrics, AVerificationClaimsStartsStopsAndReleases) {
  // Both outcomes must go through the same four steps: after a failed match, too, the scan is
  // stopped and the device released.
  for (bool matches : {true, false}) {
    PrivateBus bus;
    FakeFprintd fprintd(bus.address(), {"right-index-finger"}, matches);
    auto reader = std::make_shared<FprintdBiometrics>(bus.address());
    std::optional<bool> matched;
    reader->evaluate("reason", "PIN", [&](bool m) { matched = m; });
    EXPECT_FALSE(matched.has_value()) << "nothing waits for the reader";
    // The result may arrive before VerifyStop and Release have reached the fake, so the wait
    // covers the result and all four steps.
    ASSERT_TRUE(pumpUntil([&] { return matched.has_value() && fprintd.steps.size() == 4; }));
    EXPECT_EQ(*matched, matches);
    EXPECT_EQ(fprintd.steps, (std::vector<std::string>{"Claim", "VerifyStart any", "VerifyStop", "Release"}));
  }
}

}  // namespace
