#pragma once
#include <functional>
#include <optional>
#include <string>

// Which of GTK's renderers draws the client's windows. Where the GL draws on the processor
// (no GPU: virtual machines, remote desktops) the Cairo renderer costs the client less at
// launch and for every frame of the page; a GPU's GL keeps GTK's own choice.
namespace shell {

// What a GL context of the display says of itself (GL_VENDOR, GL_RENDERER).
struct GlStrings {
  std::string vendor;
  std::string renderer;
};

// Whether that GL is drawn by the processor: Mesa's llvmpipe, softpipe or swrast (also behind
// zink on lavapipe), or another vendor's software rasterizer.
bool softwareGl(const GlStrings& gl);

// The renderer to give GTK, or nothing to leave GTK its default. `gskRenderer` is the
// environment's GSK_RENDERER (null or empty when unset): the user's choice always wins, and
// `probeGl` (nothing when no GL context can be made) is asked only when there is none.
std::optional<std::string> rendererFor(const char* gskRenderer,
                                       const std::function<std::optional<GlStrings>()>& probeGl);

}  // namespace shell
