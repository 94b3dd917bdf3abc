#pragma once
#include <gdk/gdk.h>

#include <optional>
#include <string>

// What the display's GL is, read from a GL context of GDK's own (the one GTK's GL renderer
// shares), before any window is realized.
namespace desktop {

struct GlIdentity {
  std::string vendor;
  std::string renderer;
};

// Nothing when GDK can make no GL context on the display (none there, or turned off).
std::optional<GlIdentity> probeGl(GdkDisplay* display);

// GTK's renderer for every window of the display from now on ("cairo", "gl", …).
void useRenderer(GdkDisplay* display, const std::string& name);

}  // namespace desktop
