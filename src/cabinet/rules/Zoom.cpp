/*
 * Keeps the page zoom in range, with 1.0 for unusable input.
 */
#include "cabinet/rules/Zoom.h"

#include <cmath>

namespace cabinet {

double clampZoom(double zoom) {
  // Without this test NaN would come out as kMaxZoom, since !(NaN < kMaxZoom) is true.
  if (!std::isfinite(zoom)) return 1.0;
  if (zoom < kMinZoom) zoom = kMinZoom;
  if (!(zoom < kMaxZoom)) zoom = kMaxZoom;
  return zoom;
}

double zoomed(double current, std::optional<double> change) {
  if (!change) return 1.0;
  return clampZoom(current + *change);
}

}  // namespace cabinet
