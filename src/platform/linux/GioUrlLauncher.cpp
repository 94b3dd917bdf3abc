#include "platform/linux/GioUrlLauncher.h"

#include <gio/gio.h>

void GioUrlLauncher::open(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) g_clear_error(&error);
}
