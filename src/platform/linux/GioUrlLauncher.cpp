#include "platform/linux/GioUrlLauncher.h"

#include <gio/gio.h>

void GioUrlLauncher::open(const std::string& url) {
  g_app_info_launch_default_for_uri(url.c_str(), nullptr, nullptr);  // nothing to do when it fails
}
