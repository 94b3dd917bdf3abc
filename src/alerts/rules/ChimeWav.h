#pragma once
#include <string>

namespace chime {

inline constexpr int kSampleRate = 44100;
inline constexpr int kSamples = 66150;  // 1.5 s

// The two-note chime as a 16-bit mono PCM WAV file: the 44-byte header, then the samples.
std::string wav();

}  // namespace chime
