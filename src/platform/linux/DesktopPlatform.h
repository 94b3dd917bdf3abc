#pragma once
#include <giomm/application.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Platform.h"
#include "platform/linux/StatusNotifierItem.h"

namespace desktop {

// Who the client is to the desktop: the installed desktop entry that its notifications and
// launcher count point at (the same under every profile), and its icon as PNG bytes for when
// the icon theme has none under that entry's id (a client run from its build folder).
struct Identity {
  std::string desktopEntry;  // empty: the bundle id
  std::function<std::string()> iconPng;
  // The status icon as PNG bytes at `size` pixels (statusicon::kSizes), plain or with the
  // attention mark; empty where there is none.
  std::function<std::string(int size, bool attention)> statusIconPng;
};

// The Linux desktop's facilities for the client running as `applicationId` under `profile`.
// `app` carries the notifications and the status icon; without one (tests) nothing is posted
// and no icon is shown.
Platform makePlatform(Glib::RefPtr<Gio::Application> app, const std::string& applicationId,
                      const std::optional<std::string>& profile, const Identity& identity = {});

// What the status icon shows: the entry's icon names, and their pictures both as pixels and
// written once into the user's cache folder as an icon theme.
StatusNotifierItem::Look statusIconLook(const Identity& identity);

// The icon for notifications: the entry's id where the icon theme has it, else the PNG
// written once into the user's cache folder (its path), else nothing.
std::string notificationIcon(const Identity& identity);

}  // namespace desktop
