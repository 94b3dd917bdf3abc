#pragma once
#include <optional>

namespace cabinet {

inline constexpr double kMinZoom = 0.6;
inline constexpr double kMaxZoom = 2.0;

// The page zoom after a change: the current one plus the change, kept within 0.6–2.0; no
// change means back to 1.0.
double zoomed(double current, std::optional<double> change);
// A zoom from elsewhere (the stored preference) kept within the same range.
double clampZoom(double zoom);

}  // namespace cabinet
