#pragma once
#include <giomm/application.h>

#include <optional>
#include <string>

#include "platform/core/Platform.h"

namespace desktop {

// The Linux desktop's facilities for the client running as `applicationId` under `profile`.
// `app` carries the notifications; without one (tests) nothing is posted.
Platform makePlatform(Glib::RefPtr<Gio::Application> app, const std::string& applicationId,
                      const std::optional<std::string>& profile);

}  // namespace desktop
