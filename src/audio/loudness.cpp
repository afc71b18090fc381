#include "audio/loudness.h"

#include <ebur128.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>

#include "audio/free_cores.h"
#include "core/decoding_cores.h"

namespace stadivox::audio {
namespace {

// Samples are scaled to full scale as libebur128 scales 16-bit ones.
constexpr double kFullScale = 32768.0;
// BS.1770's absolute gate, -70 LUFS, as a block energy.
const double kAbsoluteGate = std::pow(10.0, (-70.0 + 0.691) / 10.0);

// The K-weighting of BS.1770, a high shelf then a high pass, derived for the sound's rate from
// the filters' analogue parameters.
struct Biquad {
    double b0, b1, b2, a1, a2;
};

struct KWeighting {
    Biquad shelf;
    Biquad highPass;
};

KWeighting KWeightingFor(int rate) {
    KWeighting filter{};
    {
        const double f0 = 1681.974450955533;
        const double gain = 3.999843853973347;
        const double q = 0.7071752369554196;
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double vh = std::pow(10.0, gain / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        filter.shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                        (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                        (1.0 - k / q + k * k) / a0};
    }
    {
        const double f0 = 38.13547087602444;
        const double q = 0.5003270373238773;
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        filter.highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    return filter;
}

// Transposed direct form II: two state values, one recursion step of a multiply and an add.
struct BiquadState {
    double z1 = 0;
    double z2 = 0;

    double Step(const Biquad& f, double x) {
        const double y = f.b0 * x + z1;
        z1 = f.b1 * x - f.a1 * y + z2;
        z2 = f.b2 * x - f.a2 * y;
        return y;
    }
};

// 4x oversampling for the true peak: a 49-tap sinc under a Hann window, as BS.1770's annex
// suggests, split into its four phases. Phase 0 is the sample itself; phases 1 to 3 have 12
// taps each, over the sample and the 11 before it. The middle phase is symmetric and the outer
// two mirror each other, so each pair of samples as far from the taps' centre, summed and
// differenced (exactly: they are 16-bit values), serves all three phases: 18 multiplications
// for the three points between two samples instead of 36.
constexpr std::size_t kPhaseTaps = 12;
constexpr std::size_t kTapPairs = kPhaseTaps / 2;

struct PeakFilter {
    std::array<float, kTapPairs> middle;           // on a pair's sum
    std::array<float, kTapPairs> outerSum;         // half the outer taps' sum, on a pair's sum
    std::array<float, kTapPairs> outerDifference;  // half their difference, on the difference
};

PeakFilter MakePeakFilter() {
    constexpr int taps = 49;
    constexpr int factor = 4;
    std::array<std::array<double, kPhaseTaps>, 3> phases{};
    for (int j = 0; j < taps; ++j) {
        if (j % factor == 0) {
            continue;
        }
        const double m = j - (taps - 1) / 2.0;
        const double x = m * std::numbers::pi / factor;
        const double window = 0.5 * (1 - std::cos(2 * std::numbers::pi * j / (taps - 1)));
        phases[static_cast<std::size_t>(j % factor - 1)][static_cast<std::size_t>(j / factor)] =
            std::sin(x) / x * window;
    }
    PeakFilter filter{};
    for (std::size_t t = 0; t < kTapPairs; ++t) {
        const std::size_t mirror = kPhaseTaps - 1 - t;
        filter.middle[t] = static_cast<float>(phases[1][t]);
        filter.outerSum[t] = static_cast<float>((phases[0][t] + phases[0][mirror]) / 2);
        filter.outerDifference[t] = static_cast<float>((phases[0][t] - phases[0][mirror]) / 2);
    }
    return filter;
}

const PeakFilter& ThePeakFilter() {
    static const PeakFilter filter = MakePeakFilter();
    return filter;
}

using Floats8 = float __attribute__((vector_size(32)));
using Bits8 = std::uint32_t __attribute__((vector_size(32)));

// The highest magnitude of `count` frames of `Channels` interleaved channels and of the three
// points the oversampling puts between each frame and the one before it. `x` holds
// kPhaseTaps - 1 frames of history before them. Written on vectors of eight values so that
// the compiler keeps eight outputs in each register, whichever channels they belong to.
template <std::size_t Channels>
[[gnu::always_inline]] inline float PeakOfVectors(const float* x, std::size_t count) {
    const PeakFilter& filter = ThePeakFilter();
    const float* first = x + (kPhaseTaps - 1) * Channels;
    const std::size_t values = count * Channels;
    Floats8 peak{};
    std::size_t n = 0;
    for (; n + 8 <= values; n += 8) {
        Floats8 middle{};
        Floats8 outerSum{};
        Floats8 outerDifference{};
        for (std::size_t t = 0; t < kTapPairs; ++t) {
            Floats8 near;
            Floats8 far;
            std::memcpy(&near, first + n - t * Channels, sizeof near);
            std::memcpy(&far, first + n - (kPhaseTaps - 1 - t) * Channels, sizeof far);
            const Floats8 sum = near + far;
            middle += filter.middle[t] * sum;
            outerSum += filter.outerSum[t] * sum;
            outerDifference += filter.outerDifference[t] * (near - far);
        }
        Floats8 sample;
        std::memcpy(&sample, first + n, sizeof sample);
        // Magnitudes by the sign bit, and the larger of each two, as one instruction each.
        std::array<Floats8, 4> points = {outerSum + outerDifference, outerSum - outerDifference,
                                         middle, sample};
        for (Floats8& point : points) {
            Bits8 bits;
            std::memcpy(&bits, &point, sizeof bits);
            bits &= 0x7fffffffU;
            std::memcpy(&point, &bits, sizeof bits);
        }
        const Floats8 larger01 = points[0] > points[1] ? points[0] : points[1];
        const Floats8 larger23 = points[2] > points[3] ? points[2] : points[3];
        const Floats8 larger = larger01 > larger23 ? larger01 : larger23;
        peak = larger > peak ? larger : peak;
    }
    float highest = 0;
    for (int lane = 0; lane < 8; ++lane) {
        highest = std::max(highest, peak[lane]);
    }
    for (; n < values; ++n) {
        float middle = 0;
        float outerSum = 0;
        float outerDifference = 0;
        for (std::size_t t = 0; t < kTapPairs; ++t) {
            // Counted back from the frame: in the history before `first` for the earliest ones.
            const float near = *(first + n - t * Channels);
            const float far = *(first + n - (kPhaseTaps - 1 - t) * Channels);
            middle += filter.middle[t] * (near + far);
            outerSum += filter.outerSum[t] * (near + far);
            outerDifference += filter.outerDifference[t] * (near - far);
        }
        highest =
            std::max({highest, std::abs(first[n]), std::abs(middle),
                      std::abs(outerSum + outerDifference), std::abs(outerSum - outerDifference)});
    }
    return highest;
}

// Puts `count` frames of `samples` after the history in `x` and tells the highest magnitude
// of them and of the points between; leaves their last frames in `x` as the next history.
template <std::size_t Channels>
[[gnu::always_inline]] inline float PeakOfStretch(const std::int16_t* samples, std::size_t count,
                                                  float* x) {
    constexpr std::size_t kHistory = (kPhaseTaps - 1) * Channels;
    const std::size_t values = count * Channels;
    for (std::size_t i = 0; i < values; ++i) {
        x[kHistory + i] = samples[i];
    }
    const float highest = PeakOfVectors<Channels>(x, count);
    for (std::size_t i = 0; i < kHistory; ++i) {
        x[i] = x[values + i];
    }
    return highest;
}

using PeakFunction = float (*)(const std::int16_t*, std::size_t, std::size_t, float*);

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2,fma")]] float PeakWithAvx2(const std::int16_t* samples, std::size_t count,
                                               std::size_t channels, float* x) {
    return channels == 1 ? PeakOfStretch<1>(samples, count, x)
                         : PeakOfStretch<2>(samples, count, x);
}
#endif

float PeakPlain(const std::int16_t* samples, std::size_t count, std::size_t channels, float* x) {
    return channels == 1 ? PeakOfStretch<1>(samples, count, x)
                         : PeakOfStretch<2>(samples, count, x);
}

// Whether the AVX2 code measures: where the processor has it, unless STADIVOX_LOUDNESS_PLAIN is
// set, which the tests use to hold the plain code to the same measures on any machine.
bool VectorCodeMeasures() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool applies = std::getenv("STADIVOX_LOUDNESS_PLAIN") == nullptr &&
                                __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return applies;
#else
    return false;
#endif
}

PeakFunction ChoosePeakFunction() {
#if defined(__x86_64__) || defined(__i386__)
    if (VectorCodeMeasures()) {
        return PeakWithAvx2;
    }
#endif
    return PeakPlain;
}

// What one part of a sound gives: the K-weighted energy of each of its whole 100 ms, summed over
// the channels, and its highest true peak.
struct PartMeasure {
    std::vector<double> energies;
    double peak = 0;
};

template <std::size_t Channels>
void MeasureEnergies(const PcmView& sound, std::size_t warmUpFrom, std::size_t from, std::size_t to,
                     std::size_t blockFrames, PartMeasure& part) {
    const KWeighting filter = KWeightingFor(sound.rate);
    std::array<BiquadState, Channels> shelf{};
    std::array<BiquadState, Channels> highPass{};
    const std::int16_t* samples = sound.samples;
    const auto step = [&](std::size_t frame, std::size_t channel) {
        const double x = samples[frame * Channels + channel] / kFullScale;
        return highPass[channel].Step(filter.highPass, shelf[channel].Step(filter.shelf, x));
    };
    for (std::size_t frame = warmUpFrom; frame < from; ++frame) {
        for (std::size_t c = 0; c < Channels; ++c) {
            step(frame, c);
        }
    }
    for (std::size_t block = from; block + blockFrames <= to; block += blockFrames) {
        double energy = 0;
        for (std::size_t frame = block; frame < block + blockFrames; ++frame) {
            for (std::size_t c = 0; c < Channels; ++c) {
                const double y = step(frame, c);
                energy += y * y;
            }
        }
        part.energies.push_back(energy);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Eight K-weighting chains in two vectors of four: lane j % 4 of vector j / 4 is chain j.
struct KWeightingLanes {
    __m256d sb0, sb1, sb2, sa1, sa2, ha1, ha2, minusTwo, scale;
    __m256d shelf1[2], shelf2[2], pass1[2], pass2[2];
};

[[gnu::target("avx2,fma")]] void SetUpLanes(KWeightingLanes& lanes, const KWeighting& filter) {
    lanes.sb0 = _mm256_set1_pd(filter.shelf.b0);
    lanes.sb1 = _mm256_set1_pd(filter.shelf.b1);
    lanes.sb2 = _mm256_set1_pd(filter.shelf.b2);
    lanes.sa1 = _mm256_set1_pd(filter.shelf.a1);
    lanes.sa2 = _mm256_set1_pd(filter.shelf.a2);
    lanes.ha1 = _mm256_set1_pd(filter.highPass.a1);
    lanes.ha2 = _mm256_set1_pd(filter.highPass.a2);
    lanes.minusTwo = _mm256_set1_pd(-2.0);
    lanes.scale = _mm256_set1_pd(1.0 / kFullScale);
    for (int v = 0; v < 2; ++v) {
        lanes.shelf1[v] = lanes.shelf2[v] = lanes.pass1[v] = lanes.pass2[v] = _mm256_setzero_pd();
    }
}

// One sample into every chain; its K-weighted square added to `energy` unless that is null.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void StepLanes(KWeightingLanes& lanes,
                                                                      __m256i samples,
                                                                      __m256d* energy) {
    for (int v = 0; v < 2; ++v) {
        const __m128i raw =
            v == 0 ? _mm256_castsi256_si128(samples) : _mm256_extracti128_si256(samples, 1);
        const __m256d x = _mm256_mul_pd(_mm256_cvtepi32_pd(raw), lanes.scale);
        const __m256d y = _mm256_fmadd_pd(lanes.sb0, x, lanes.shelf1[v]);
        lanes.shelf1[v] =
            _mm256_fnmadd_pd(lanes.sa1, y, _mm256_fmadd_pd(lanes.sb1, x, lanes.shelf2[v]));
        lanes.shelf2[v] = _mm256_fnmadd_pd(lanes.sa2, y, _mm256_mul_pd(lanes.sb2, x));
        const __m256d out = _mm256_add_pd(y, lanes.pass1[v]);
        lanes.pass1[v] =
            _mm256_fnmadd_pd(lanes.ha1, out, _mm256_fmadd_pd(lanes.minusTwo, y, lanes.pass2[v]));
        lanes.pass2[v] = _mm256_fnmadd_pd(lanes.ha2, out, y);
        if (energy != nullptr) {
            energy[v] = _mm256_fmadd_pd(out, out, energy[v]);
        }
    }
}

// Runs of frames of each stream, read at once, turned into one vector per frame that holds that
// frame of every stream in chain order (a stereo frame is 32 bits, left then right).
// Stereo: four streams of four frames.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void TurnRuns(__m128i (&runs)[4]) {
    const __m128i early01 = _mm_unpacklo_epi32(runs[0], runs[1]);
    const __m128i early23 = _mm_unpacklo_epi32(runs[2], runs[3]);
    const __m128i late01 = _mm_unpackhi_epi32(runs[0], runs[1]);
    const __m128i late23 = _mm_unpackhi_epi32(runs[2], runs[3]);
    runs[0] = _mm_unpacklo_epi64(early01, early23);
    runs[1] = _mm_unpackhi_epi64(early01, early23);
    runs[2] = _mm_unpacklo_epi64(late01, late23);
    runs[3] = _mm_unpackhi_epi64(late01, late23);
}

// Mono: eight streams of eight frames.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void TurnRuns(__m128i (&runs)[8]) {
    __m128i pairs[8];  // two streams' frames, alternating
    for (std::size_t k = 0; k < 4; ++k) {
        pairs[k] = _mm_unpacklo_epi16(runs[2 * k], runs[2 * k + 1]);
        pairs[k + 4] = _mm_unpackhi_epi16(runs[2 * k], runs[2 * k + 1]);
    }
    __m128i quads[8];  // four streams' frames, two frames each
    for (std::size_t k = 0; k < 4; ++k) {
        quads[2 * k] = _mm_unpacklo_epi32(pairs[2 * k], pairs[2 * k + 1]);
        quads[2 * k + 1] = _mm_unpackhi_epi32(pairs[2 * k], pairs[2 * k + 1]);
    }
    // quads: frames 0-1, 2-3 of streams 0-3; 0-1, 2-3 of streams 4-7; then frames 4-7 alike.
    for (std::size_t k = 0; k < 2; ++k) {
        for (std::size_t half = 0; half < 2; ++half) {
            const __m128i low = quads[4 * k + half];
            const __m128i high = quads[4 * k + 2 + half];
            runs[4 * k + 2 * half] = _mm_unpacklo_epi64(low, high);
            runs[4 * k + 2 * half + 1] = _mm_unpackhi_epi64(low, high);
        }
    }
}

// The K-weighting on eight chains at once: the filters' recursion makes one chain wait on its
// own last sample, so a part is cut into streams of whole 100 ms that run side by side (for
// stereo, four streams of two channels; for mono, eight streams). Each stream starts its
// filters on the `warmUp` frames before it; frames before the sound are silence, which leaves a
// filter at rest, as one pass starts. The blocks the streams leave over go to the plain code.
// False, with nothing measured, when the part is too short to share out.
template <std::size_t Channels>
[[gnu::target("avx2,fma")]] bool MeasureEnergiesWithAvx2(const PcmView& sound, std::size_t from,
                                                         std::size_t to, std::size_t blockFrames,
                                                         std::size_t warmUp, PartMeasure& part) {
    constexpr std::size_t kStreams = 8 / Channels;
    const std::size_t blocks = (to - from) / blockFrames;
    const std::size_t perStream = blocks / kStreams;
    if (perStream == 0) {
        return false;
    }
    KWeightingLanes lanes;
    SetUpLanes(lanes, KWeightingFor(sound.rate));
    std::array<std::ptrdiff_t, kStreams> start{};
    for (std::size_t stream = 0; stream < kStreams; ++stream) {
        start[stream] =
            static_cast<std::ptrdiff_t>((from + stream * perStream * blockFrames) * Channels);
    }
    const std::int16_t* samples = sound.samples;
    alignas(32) int value[8];  // one frame of every stream, in chain order
    for (std::ptrdiff_t k = -static_cast<std::ptrdiff_t>(warmUp); k < 0; ++k) {
        for (std::size_t j = 0; j < 8; ++j) {
            const std::ptrdiff_t at = start[j / Channels] +
                                      k * static_cast<std::ptrdiff_t>(Channels) +
                                      static_cast<std::ptrdiff_t>(j % Channels);
            value[j] = at >= 0 ? samples[at] : 0;
        }
        StepLanes(lanes, _mm256_load_si256(reinterpret_cast<const __m256i*>(value)), nullptr);
    }
    part.energies.assign(kStreams * perStream, 0.0);
    std::array<const std::int16_t*, kStreams> at{};
    for (std::size_t stream = 0; stream < kStreams; ++stream) {
        at[stream] = samples + start[stream];
    }
    constexpr std::size_t kRun = 8 / Channels;  // frames of a stream in 16 bytes
    for (std::size_t block = 0; block < perStream; ++block) {
        __m256d energy[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
        std::size_t i = 0;
        for (; i + kRun <= blockFrames; i += kRun) {
            __m128i runs[kStreams];
            for (std::size_t stream = 0; stream < kStreams; ++stream) {
                runs[stream] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[stream]));
                at[stream] += kRun * Channels;
            }
            TurnRuns(runs);
            for (const __m128i frame : runs) {
                StepLanes(lanes, _mm256_cvtepi16_epi32(frame), energy);
            }
        }
        for (; i < blockFrames; ++i) {
            for (std::size_t j = 0; j < 8; ++j) {
                value[j] = at[j / Channels][j % Channels];
            }
            StepLanes(lanes, _mm256_load_si256(reinterpret_cast<const __m256i*>(value)), energy);
            for (const std::int16_t*& stream : at) {
                stream += Channels;
            }
        }
        alignas(32) double sums[8];
        _mm256_store_pd(sums, energy[0]);
        _mm256_store_pd(sums + 4, energy[1]);
        for (std::size_t j = 0; j < 8; ++j) {
            part.energies[(j / Channels) * perStream + block] += sums[j];
        }
    }
    return true;
}
#endif

void MeasurePeak(const PcmView& sound, std::size_t from, std::size_t to, PeakFunction peakOf,
                 PartMeasure& part) {
    constexpr std::size_t kStretch = 4096;
    const auto channels = static_cast<std::size_t>(sound.channels);
    const std::size_t history = (kPhaseTaps - 1) * channels;
    // The history, then the stretch, interleaved as the sound is. The samples go in unscaled:
    // full scale is a power of two, so scaling the peak instead gives the same number.
    std::vector<float> x(history + kStretch * channels);
    // The history before the sound's first sample is silence, as for one pass.
    const std::size_t firstValue = from * channels;
    for (std::size_t i = 0; i < history; ++i) {
        x[i] = firstValue + i < history ? 0.0f : sound.samples[firstValue + i - history];
    }
    float highest = 0;
    for (std::size_t start = from; start < to; start += kStretch) {
        const std::size_t count = std::min(kStretch, to - start);
        highest =
            std::max(highest, peakOf(sound.samples + start * channels, count, channels, x.data()));
    }
    part.peak = std::max(part.peak, static_cast<double>(highest) / kFullScale);
}

PartMeasure MeasurePart(const PcmView& sound, std::size_t from, std::size_t to,
                        std::size_t blockFrames, PeakFunction peakOf) {
    PartMeasure part;
    // The filters settle within a few milliseconds: 50 ms before a stretch leaves no trace of
    // where they started.
    const std::size_t warmUp = blockFrames / 2;
    std::size_t plainFrom = from;
#if defined(__x86_64__) || defined(__i386__)
    if (VectorCodeMeasures() &&
        (sound.channels == 1
             ? MeasureEnergiesWithAvx2<1>(sound, from, to, blockFrames, warmUp, part)
             : MeasureEnergiesWithAvx2<2>(sound, from, to, blockFrames, warmUp, part))) {
        plainFrom = from + part.energies.size() * blockFrames;
    }
#endif
    const std::size_t warmUpFrom = plainFrom - std::min(plainFrom, warmUp);
    if (sound.channels == 1) {
        MeasureEnergies<1>(sound, warmUpFrom, plainFrom, to, blockFrames, part);
    } else {
        MeasureEnergies<2>(sound, warmUpFrom, plainFrom, to, blockFrames, part);
    }
    MeasurePeak(sound, from, to, peakOf, part);
    return part;
}

// The gated loudness of the 400 ms blocks that four 100 ms energies in a row make.
std::optional<double> GatedLoudness(const std::vector<double>& energies, std::size_t blockFrames) {
    std::vector<double> blocks;
    for (std::size_t i = 3; i < energies.size(); ++i) {
        const double block = (energies[i - 3] + energies[i - 2] + energies[i - 1] + energies[i]) /
                             (4.0 * static_cast<double>(blockFrames));
        if (block >= kAbsoluteGate) {
            blocks.push_back(block);
        }
    }
    if (blocks.empty()) {
        return std::nullopt;
    }
    double sum = 0;
    for (const double block : blocks) {
        sum += block;
    }
    const double relativeGate = sum / static_cast<double>(blocks.size()) * 0.1;
    double gated = 0;
    std::size_t count = 0;
    for (const double block : blocks) {
        if (block >= relativeGate) {
            gated += block;
            ++count;
        }
    }
    return 10 * std::log10(gated / static_cast<double>(count)) - 0.691;
}

struct StateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

}  // namespace

struct LoudnessInParts::Parts {
    std::mutex mutex;  // parts may be measured side by side
    std::vector<PartMeasure> measures;
    std::vector<char> measured;  // not vector<bool>: the cores write side by side
};

namespace {

// Parts of 30 s whatever the sound's length, so that a sound gives the same measures however it
// arrives (whole or passing by): the filters of each part start anew, which moves the last
// digits. Long enough that starting the filters costs nothing to speak of; short enough that a
// long sound shares out among the cores, and that one passing by keeps little.
constexpr std::size_t kPartBlocks = 300;

}  // namespace

LoudnessInParts::LoudnessInParts(int rate, int channels)
    : rate_(rate), channels_(channels), parts_(std::make_unique<Parts>()) {
    if (rate > 0) {
        blockFrames_ = static_cast<std::size_t>((rate + 5) / 10);
        partFrames_ = kPartBlocks * blockFrames_;
    }
}

LoudnessInParts::~LoudnessInParts() = default;

bool LoudnessInParts::Fits(const PcmView& sound) const {
    return sound.channels == channels_ && sound.rate == rate_ && channels_ > 0 && channels_ <= 2 &&
           rate_ > 0;
}

std::size_t LoudnessInParts::FramesBeforePart() const {
    // The K-weighting starts on half a block; the true peak's filter on its own length.
    return std::max(blockFrames_ / 2, kPhaseTaps - 1);
}

void LoudnessInParts::MeasurePart(std::size_t index, const PcmView& window,
                                  std::size_t windowStart) {
    static const PeakFunction peakOf = ChoosePeakFunction();
    const std::size_t from = index * partFrames_;
    if (!Fits(window) || from < windowStart ||
        (windowStart > 0 && from - windowStart < FramesBeforePart()) ||
        from > windowStart + window.frames) {
        throw std::invalid_argument("The part lies outside the frames given for it");
    }
    const std::size_t to = std::min(from + partFrames_, windowStart + window.frames);
    PartMeasure measure =
        audio::MeasurePart(window, from - windowStart, to - windowStart, blockFrames_, peakOf);
    const std::lock_guard lock(parts_->mutex);
    if (parts_->measures.size() <= index) {
        parts_->measures.resize(index + 1);
        parts_->measured.resize(index + 1, 0);
    }
    parts_->measures[index] = std::move(measure);
    parts_->measured[index] = 1;
}

std::expected<Loudness, std::string> LoudnessInParts::Finish(const PcmView& sound) {
    if (!Fits(sound)) {
        return std::unexpected(std::string("The sound has no channels, more than two, or no rate"));
    }
    const std::size_t partCount = (sound.frames + partFrames_ - 1) / partFrames_;
    const bool measured =
        RunOnFreeCores(partCount, [&](std::size_t i) { MeasurePart(i, sound, 0); });
    if (!measured) {
        return std::unexpected(std::string("The loudness could not be measured"));
    }
    return Combine(sound.frames);
}

std::expected<Loudness, std::string> LoudnessInParts::Combine(std::size_t frames) {
    if (rate_ <= 0 || channels_ <= 0 || channels_ > 2) {
        return std::unexpected(std::string("The sound has no channels, more than two, or no rate"));
    }
    // The last part may be empty (a sound of whole parts); it adds nothing.
    const std::size_t partCount = (frames + partFrames_ - 1) / partFrames_;
    const std::lock_guard lock(parts_->mutex);
    if (parts_->measured.size() < partCount ||
        std::count(parts_->measured.begin(),
                   parts_->measured.begin() + static_cast<std::ptrdiff_t>(partCount), 0) > 0) {
        return std::unexpected(std::string("The loudness could not be measured"));
    }
    std::vector<double> energies;
    energies.reserve(frames / blockFrames_ + 1);
    double peak = 0;
    for (std::size_t i = 0; i < partCount; ++i) {
        const PartMeasure& part = parts_->measures[i];
        energies.insert(energies.end(), part.energies.begin(), part.energies.end());
        peak = std::max(peak, part.peak);
    }
    Loudness loudness;
    loudness.integrated = GatedLoudness(energies, blockFrames_);
    if (peak > 0) {
        loudness.truePeak = 20 * std::log10(peak);
    }
    return loudness;
}

std::expected<Loudness, std::string> MeasureLoudness(const PcmView& sound) {
    return LoudnessInParts(sound.rate, sound.channels).Finish(sound);
}

std::expected<Loudness, std::string> MeasureLoudness(const PcmSound& sound) {
    return MeasureLoudness(
        PcmView{sound.samples.data(), sound.Frames(), sound.channels, sound.rate});
}

std::expected<Loudness, std::string> MeasureLoudnessOnOneState(const PcmSound& sound) {
    if (sound.channels <= 0 || sound.rate <= 0) {
        return std::unexpected(std::string("The sound has no channels or no rate"));
    }
    const std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(static_cast<unsigned>(sound.channels), static_cast<unsigned long>(sound.rate),
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state) {
        return std::unexpected(std::string("The loudness meter could not be set up"));
    }
    const std::size_t frames = sound.Frames();
    const auto step = static_cast<std::size_t>(sound.rate);
    const auto channels = static_cast<std::size_t>(sound.channels);
    for (std::size_t frame = 0; frame < frames; frame += step) {
        const std::size_t count = std::min(step, frames - frame);
        if (ebur128_add_frames_short(state.get(), sound.samples.data() + frame * channels, count) !=
            EBUR128_SUCCESS) {
            return std::unexpected(std::string("The loudness could not be measured"));
        }
    }
    Loudness loudness;
    double integrated = 0;
    if (ebur128_loudness_global(state.get(), &integrated) != EBUR128_SUCCESS) {
        return std::unexpected(std::string("The loudness could not be measured"));
    }
    if (std::isfinite(integrated)) {
        loudness.integrated = integrated;
    }
    double peak = 0;
    for (unsigned channel = 0; channel < static_cast<unsigned>(sound.channels); ++channel) {
        double channelPeak = 0;
        if (ebur128_true_peak(state.get(), channel, &channelPeak) != EBUR128_SUCCESS) {
            return std::unexpected(std::string("The true peak could not be measured"));
        }
        peak = std::max(peak, channelPeak);
    }
    if (peak > 0) {
        loudness.truePeak = 20 * std::log10(peak);
    }
    return loudness;
}

std::optional<double> MedianLoudness(std::vector<double> loudnesses) {
    if (loudnesses.empty()) {
        return std::nullopt;
    }
    std::sort(loudnesses.begin(), loudnesses.end());
    const std::size_t middle = loudnesses.size() / 2;
    return loudnesses.size() % 2 == 1 ? loudnesses[middle]
                                      : (loudnesses[middle - 1] + loudnesses[middle]) / 2;
}

}  // namespace stadivox::audio
