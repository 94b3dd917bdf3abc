// The two routes of a call: straight to the service first, whatever proxy is configured; then
// the way the desktop's settings, or else the proxy environment variables, say.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "service/API.h"
#include "support/Loopback.h"
#include "store/Prefs.h"

namespace {

using nlohmann::json;
using loopback::ClosedPort;
using loopback::Server;

struct ProxySetup {
  const char* name;
  const char* resolver;  // GIO_USE_PROXY_RESOLVER
  bool desktopNamesProxy;
  bool environmentNamesProxy;
};
void PrintTo(const ProxySetup& setup, std::ostream* out) { *out << setup.name; }

// Each case runs in a process of its own, so the desktop settings below are read fresh by
// GIO's resolver, which is made at the first call.
class ProxyRoute : public testing::TestWithParam<ProxySetup> {
 protected:
  void SetUp() override {
    loopback::isolateProxySettings();
    const ProxySetup& setup = GetParam();
    ::setenv("GIO_USE_PROXY_RESOLVER", setup.resolver, 1);
    if (std::string(setup.resolver) == "gnome") ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  }

  static void useEnvironmentProxy(const Server& proxy) {
    ::setenv("http_proxy", proxy.origin().c_str(), 1);
    ::setenv("HTTP_PROXY", proxy.origin().c_str(), 1);
  }

  static void useDesktopProxy(const Server& proxy) {
    GSettings* settings = g_settings_new("org.gnome.system.proxy");
    GSettings* http = g_settings_new("org.gnome.system.proxy.http");
    const gchar* none[] = {nullptr};
    g_settings_set_strv(settings, "ignore-hosts", none);  // loopback is an exception by default
    g_settings_set_string(settings, "mode", "manual");
    g_settings_set_string(http, "host", "127.0.0.1");
    g_settings_set_int(http, "port", proxy.port());
    g_object_unref(http);
    g_object_unref(settings);
  }
};

TEST_P(ProxyRoute, DirectFirstThenTheSystemsWay) {
  const ProxySetup& setup = GetParam();
  Server service([](const loopback::Request&, loopback::Response& res) {
    res.set_content(R"({"via":"service"})", "application/json");
  });
  Server proxy(loopback::forwardTo(service));
  if (setup.environmentNamesProxy) useEnvironmentProxy(proxy);
  if (setup.desktopNamesProxy) useDesktopProxy(proxy);
  std::string resolver = G_OBJECT_TYPE_NAME(g_proxy_resolver_get_default());
  if (std::string(setup.resolver) == "gnome" && resolver != "GProxyResolverGnome")
    GTEST_SKIP() << "GNOME proxy resolver not in use (" << resolver
                 << "): not installed, or another was made earlier in this process";

  // Reachable directly: no proxy is asked.
  prefs::domain().set("server", service.origin());
  auto direct = api::requestSync("/api/app/version", "GET", std::nullopt, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<json>(direct));
  EXPECT_TRUE(proxy.seen().empty());

  // Blocked directly: the second attempt goes through the proxy and the caller sees success.
  ClosedPort blocked;
  prefs::domain().set("server", blocked.origin());
  auto viaProxy = api::requestSync("/api/auth/logout", "POST", json::object(), "tok");
  ASSERT_TRUE(std::holds_alternative<json>(viaProxy));
  EXPECT_EQ(std::get<json>(viaProxy), (json{{"via", "service"}}));
  auto relayed = proxy.seen();
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_EQ(relayed[0].target, blocked.origin() + "/api/auth/logout");
  EXPECT_EQ(relayed[0].header("Origin"), blocked.origin());
  EXPECT_EQ(relayed[0].body, "{}");
  EXPECT_TRUE(relayed[0].header("Cookie") == "quorix_sid=tok");
  EXPECT_EQ(service.seen().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ProxyRoute,
    testing::Values(
        // libproxy reads the environment itself and names the proxy to us.
        ProxySetup{"EnvironmentThroughLibproxy", "libproxy", false, true},
        // GNOME set to no proxy answers direct://, and curl's own reading of the variables decides.
        ProxySetup{"EnvironmentWhenDesktopSaysDirect", "gnome", false, true},
        // Only the desktop knows the proxy.
        ProxySetup{"DesktopSettings", "gnome", true, false}),
    [](const testing::TestParamInfo<ProxySetup>& info) { return std::string(info.param.name); });

}  // namespace
