// The loudness meter's own processor time, on one core, for 20 minutes of sound:
//   loudness_bench [RUNS]   (default 7)
// Measures a synthesised 20-minute stereo sound (a rising tone over a steady one, 44.1 kHz) and
// its left channel alone, every 30-second part in turn on this thread (as LoudnessAlongside's
// thread does beside a decoding), and prints for each the fastest of RUNS measures with the
// integrated loudness and the true peak it gave.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "audio/loudness.h"

namespace {

using stadivox::audio::LoudnessInParts;
using stadivox::audio::PcmView;

constexpr int kRate = 44100;
constexpr std::size_t kFrames = std::size_t{20} * 60 * kRate;

std::vector<std::int16_t> Sound(int channels) {
    std::vector<std::int16_t> samples(kFrames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double rising = std::sin(2 * std::numbers::pi * (300 + 600 * t / 1200) * t);
        const double steady = std::sin(2 * std::numbers::pi * 440 * t);
        for (int c = 0; c < channels; ++c) {
            samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(
                    std::lround(12000 * rising + (c == 0 ? 9000 : -9000) * steady));
        }
    }
    return samples;
}

}  // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    for (const int channels : {2, 1}) {
        const std::vector<std::int16_t> samples = Sound(channels);
        const PcmView sound{samples.data(), kFrames, channels, kRate};
        double fastest = 1e9;
        double lufs = 0;
        double peak = 0;
        for (int run = 0; run < runs; ++run) {
            LoudnessInParts meter(kRate, channels);
            const auto start = std::chrono::steady_clock::now();
            const std::size_t parts = (kFrames + meter.PartFrames() - 1) / meter.PartFrames();
            for (std::size_t part = 0; part < parts; ++part) {
                meter.MeasurePart(part, sound, 0);
            }
            const auto loudness = meter.Combine(kFrames);
            fastest = std::min(
                fastest,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!loudness || !loudness->integrated || !loudness->truePeak) {
                std::fprintf(stderr, "the sound could not be measured\n");
                return 1;
            }
            lufs = *loudness->integrated;
            peak = *loudness->truePeak;
        }
        std::printf("  meter, 20 minutes of %s on one core: %.3f s (%.2f LUFS, %.2f dBTP)\n",
                    channels == 2 ? "stereo" : "mono", fastest, lufs, peak);
    }
    return 0;
}
