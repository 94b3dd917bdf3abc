#include "platform/linux/GioUrlLauncher.h"

#include <gio/gio.h>

#include <mutex>

namespace {
std::mutex gMutex;
std::shared_ptr<UrlLauncher> gLauncher;
}  // namespace

void GioUrlLauncher::open(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) g_clear_error(&error);
}

UrlLauncher& UrlLauncher::current() {
  std::lock_guard lock(gMutex);
  if (!gLauncher) gLauncher = std::make_shared<GioUrlLauncher>();
  return *gLauncher;
}

void UrlLauncher::install(std::shared_ptr<UrlLauncher> launcher) {
  std::lock_guard lock(gMutex);
  gLauncher = std::move(launcher);
}
