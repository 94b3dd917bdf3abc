/*
 * Computes the chime in memory: each note adds two fading sine waves to one float buffer, which is
 * then written out as 16-bit samples behind a WAV header. The bytes go out low byte first,
 * whatever the machine's own order.
 */
#include "alerts/rules/ChimeWav.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace chime {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kSteps = 55125;  // 1.25 s of each note

struct Partial {
  double ratio, amplitude, decayBase;
};
constexpr Partial kPartials[] = {{1.0, 0.45, 0.00022222222222222223}, {2.01, 0.12, 0.0008333333333333334}};
struct Note {
  double frequency, start;
};
constexpr Note kNotes[] = {{1319.0, 0.0}, {1047.0, 0.22}};

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string wav() {
  std::vector<float> buffer(kSamples, 0.0f);
  for (const Note& note : kNotes) {
    const int start = static_cast<int>(note.start * kSampleRate);
    for (const Partial& p : kPartials) {
      // The overtone's frequency is rounded to a double first, as the note table gives it.
      const double omega = (p.ratio == 1.0 ? note.frequency : note.frequency * p.ratio) * kTwoPi;
      for (int i = 0; i < kSteps; ++i) {
        const int index = start + i;
        // The second note starts at sample 0.22 × 44100 = 9702 and ends at 64827, within the
        // 66150. The check matters once a note starts later or lasts longer.
        if (index >= kSamples) continue;
        const double t = static_cast<double>(i) / kSampleRate;
        // The volume climbs in a line for 10 ms, which avoids a click, then decays. At 0.01 s the
        // exponent is 0, so both parts meet at the full amplitude.
        const double e = t < 0.01 ? (t * p.amplitude) / 0.01 : std::pow(p.decayBase, (t - 0.01) / 1.19) * p.amplitude;
        buffer[index] = static_cast<float>(std::sin(t * omega) * e) + buffer[index];
      }
    }
  }

  const uint32_t dataSize = kSamples * 2;
  std::string out;
  out.reserve(44 + dataSize);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 + 132300 - 8 = 132336.
  put32(out, 36 + dataSize);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // integer PCM
  put16(out, 1);  // mono
  put32(out, kSampleRate);
  put32(out, kSampleRate * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, dataSize);
  for (float sample : buffer) {
    const float g = sample * 0.9f;
    const float v = g < 1.0f ? std::max(g, -1.0f) * 32767.0f : 32767.0f;
    put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return out;
}

}  // namespace chime
