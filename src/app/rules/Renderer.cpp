/*
 * Chooses Cairo when the GL probe finds nothing or its renderer string names a software
 * rasterizer, and otherwise leaves the choice to GTK.
 */
#include "app/rules/Renderer.h"

#include <algorithm>
#include <cctype>

namespace shell {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

bool softwareGl(const GlStrings& gl) {
  // The names below are lower case and sought anywhere in the string, so "Mesa LLVMpipe (256
  // bits)" matches too.
  const std::string renderer = lower(gl.renderer);
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "lavapipe", "software rasterizer", "swiftshader"})
    if (renderer.find(name) != std::string::npos) return true;
  return false;
}

std::optional<std::string> rendererFor(const char* gskRenderer,
                                       const std::function<std::optional<GlStrings>()>& probeGl) {
  if (gskRenderer && *gskRenderer) return std::nullopt;
  // An empty `probeGl` counts as no GL, which leads to Cairo.
  const auto gl = probeGl ? probeGl() : std::nullopt;
  // No GL at all: GTK would try it, fail and fall back to Cairo.
  if (!gl || softwareGl(*gl)) return "cairo";
  return std::nullopt;
}

}  // namespace shell
