/*
 * Reports a failed D-Bus call on standard error, once per interface and method in the process, and
 * frees the error it is given.
 */
#include "platform/linux/BusCall.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace dbus {

bool failed(GError* error, const char* interface, const char* method) {
  if (!error) return false;
  GErrorPtr owned(error);
  // Cancelling leaves no mark in told, so a later real failure is still printed.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return true;
  static std::mutex mutex;
  static std::set<std::string> told;
  const std::string key = std::string(interface) + "." + method;
  {
    std::lock_guard lock(mutex);
    if (!told.insert(key).second) return true;
  }
  // The remote error's name and its text; the call's arguments are never in them.
  GCharPtr remote(g_dbus_error_get_remote_error(error));
  // Stripping removes the prefix that holds the remote name, so the name is read first.
  g_dbus_error_strip_remote_error(error);
  std::fprintf(stderr, "quorix: D-Bus %s failed: %s%s%s\n", key.c_str(), remote ? remote.get() : "",
               remote ? ": " : "", error->message);
  return true;
}

}  // namespace dbus
