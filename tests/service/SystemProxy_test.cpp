#include "service/SystemProxy.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemProxy, TheFirstProxyCurlSpeaksDecides) {
  using List = std::vector<std::string>;
  struct Case {
    List answers;
    std::optional<std::string> expected;
  } cases[] = {
      {{}, std::nullopt},
      {{"direct://"}, std::nullopt},
      {{"http://proxy.lan:3128"}, "http://proxy.lan:3128"},
      {{"https://proxy.lan:443"}, "https://proxy.lan:443"},
      {{"HTTP://Proxy.lan:3128"}, "HTTP://Proxy.lan:3128"},
      {{"http://user:pw@proxy.lan:3128"}, "http://user:pw@proxy.lan:3128"},
      {{"socks5h://s:1080", "http://p:1"}, "socks5h://s:1080"},
      {{"socks4://s:1080"}, "socks4://s:1080"},
      {{"socks4a://s:1080"}, "socks4a://s:1080"},
      {{"socks5://s:1080"}, "socks5://s:1080"},
      {{"socks://s:1080"}, "socks5://s:1080"},
      {{"ftp://p:21", "http://p:3128"}, "http://p:3128"},  // one curl cannot use is passed over
      {{"direct://", "http://p:3128"}, std::nullopt},
      {{"not a uri", "http://p:3128"}, "http://p:3128"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& a : c.answers) label += a + " ";
    EXPECT_EQ(systemproxy::choose(c.answers), c.expected) << label;
  }
}

}  // namespace
