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
// taps each, over the sample and the 11 before it.
constexpr int kPhaseTaps = 12;
using PhaseFilters = std::array<std::array<float, kPhaseTaps>, 3>;

PhaseFilters MakePhaseFilters() {
    PhaseFilters phases{};
    constexpr int taps = 49;
    constexpr int factor = 4;
    for (int j = 0; j < taps; ++j) {
        if (j % factor == 0) {
            continue;
        }
        const double m = j - (taps - 1) / 2.0;
        const double x = m * std::numbers::pi / factor;
        const double window = 0.5 * (1 - std::cos(2 * std::numbers::pi * j / (taps - 1)));
        phases[static_cast<std::size_t>(j % factor - 1)][static_cast<std::size_t>(j / factor)] =
            static_cast<float>(std::sin(x) / x * window);
    }
    return phases;
}

const PhaseFilters& Phases() {
    static const PhaseFilters phases = MakePhaseFilters();
    return phases;
}

// The highest magnitude of the samples and of the three phases between each sample and the one
// before it. `x` holds kPhaseTaps - 1 samples of history before its `count` samples. Written
// on vectors of eight so that the compiler keeps eight outputs in each register.
using Floats8 = float __attribute__((vector_size(32)));

[[gnu::always_inline]] inline float PeakOfVectors(const float* x, std::size_t count) {
    const PhaseFilters& phases = Phases();
    Floats8 peak{};
    std::size_t n = 0;
    for (; n + 8 <= count; n += 8) {
        Floats8 one{};
        Floats8 two{};
        Floats8 three{};
        Floats8 sample;
        std::memcpy(&sample, x + kPhaseTaps - 1 + n, sizeof sample);
        for (int t = 0; t < kPhaseTaps; ++t) {
            Floats8 v;
            std::memcpy(&v, x + kPhaseTaps - 1 + n - static_cast<std::size_t>(t), sizeof v);
            one += phases[0][static_cast<std::size_t>(t)] * v;
            two += phases[1][static_cast<std::size_t>(t)] * v;
            three += phases[2][static_cast<std::size_t>(t)] * v;
        }
        for (Floats8* value : {&one, &two, &three, &sample}) {
            const Floats8 magnitude = *value < 0 ? -*value : *value;
            peak = magnitude > peak ? magnitude : peak;
        }
    }
    float highest = 0;
    for (int lane = 0; lane < 8; ++lane) {
        highest = std::max(highest, peak[lane]);
    }
    for (; n < count; ++n) {
        const float* at = x + kPhaseTaps - 1 + n;
        highest = std::max(highest, std::abs(*at));
        for (const auto& phase : phases) {
            float sum = 0;
            for (int t = 0; t < kPhaseTaps; ++t) {
                sum += phase[static_cast<std::size_t>(t)] * *(at - t);
            }
            highest = std::max(highest, std::abs(sum));
        }
    }
    return highest;
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2,fma")]] float PeakWithAvx2(const float* x, std::size_t count) {
    return PeakOfVectors(x, count);
}
#endif

float PeakPlain(const float* x, std::size_t count) {
    return PeakOfVectors(x, count);
}

using PeakFunction = float (*)(const float*, std::size_t);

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
                                                                      const int* samples,
                                                                      __m256d* energy) {
    for (int v = 0; v < 2; ++v) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 4 * v));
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
    std::array<std::ptrdiff_t, 8> start{};
    for (std::size_t j = 0; j < 8; ++j) {
        const std::size_t stream = j / Channels;
        start[j] = static_cast<std::ptrdiff_t>(
            (from + stream * perStream * blockFrames) * Channels + j % Channels);
    }
    const std::int16_t* samples = sound.samples;
    const auto stride = static_cast<std::ptrdiff_t>(Channels);
    alignas(32) int value[8];
    for (std::ptrdiff_t k = -static_cast<std::ptrdiff_t>(warmUp); k < 0; ++k) {
        for (std::size_t j = 0; j < 8; ++j) {
            const std::ptrdiff_t at = start[j] + k * stride;
            value[j] = at >= 0 ? samples[at] : 0;
        }
        StepLanes(lanes, value, nullptr);
    }
    part.energies.assign(kStreams * perStream, 0.0);
    std::array<const std::int16_t*, 8> at{};
    for (std::size_t j = 0; j < 8; ++j) {
        at[j] = samples + start[j];
    }
    for (std::size_t block = 0; block < perStream; ++block) {
        __m256d energy[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
        for (std::size_t i = 0; i < blockFrames; ++i) {
            for (std::size_t j = 0; j < 8; ++j) {
                value[j] = *at[j];
                at[j] += stride;
            }
            StepLanes(lanes, value, energy);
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
    constexpr std::size_t kHistory = kPhaseTaps - 1;
    const auto channels = static_cast<std::size_t>(sound.channels);
    // One buffer per channel: the history, then the stretch. The samples go in unscaled: full
    // scale is a power of two, so scaling the peak instead gives the same number.
    std::vector<float> buffers(channels * (kHistory + kStretch));
    const auto channel = [&](std::size_t c) { return buffers.data() + c * (kHistory + kStretch); };
    // The history before the sound's first sample is silence, as for one pass.
    for (std::size_t i = 0; i < kHistory; ++i) {
        const std::size_t frame = from + i;
        for (std::size_t c = 0; c < channels; ++c) {
            channel(c)[i] =
                frame < kHistory ? 0.0f : sound.samples[(frame - kHistory) * channels + c];
        }
    }
    float highest = 0;
    for (std::size_t start = from; start < to; start += kStretch) {
        const std::size_t count = std::min(kStretch, to - start);
        const std::int16_t* samples = sound.samples + start * channels;
        if (channels == 1) {
            float* x = channel(0) + kHistory;
            for (std::size_t i = 0; i < count; ++i) {
                x[i] = samples[i];
            }
        } else {
            float* left = channel(0) + kHistory;
            float* right = channel(1) + kHistory;
            for (std::size_t i = 0; i < count; ++i) {
                left[i] = samples[2 * i];
                right[i] = samples[2 * i + 1];
            }
        }
        for (std::size_t c = 0; c < channels; ++c) {
            float* x = channel(c);
            highest = std::max(highest, peakOf(x, count));
            // The stretch's last samples are the next one's history.
            std::copy(x + count, x + count + kHistory, x);
        }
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
    return std::max(blockFrames_ / 2, static_cast<std::size_t>(kPhaseTaps - 1));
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
