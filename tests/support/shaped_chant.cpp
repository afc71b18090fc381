#include "shaped_chant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include "temp_folder.h"
#include "wav_file.h"

namespace stadivox::test {

std::vector<std::int16_t> SamplesOf(const std::string& data) {
    std::vector<std::int16_t> samples(data.size() / 2);
    std::memcpy(samples.data(), data.data(), samples.size() * 2);
    return samples;
}

int ShapedFilesLeft() {
    int left = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), error)) {
        left += fs::exists(entry.path() / "chant.wav", error) ? 1 : 0;
    }
    return left;
}

void ExpectCutOf(const fs::path& chant, const fs::path& source, const AskedCut& cut) {
    const WavFile shaped = ParseWav(ReadBytes(chant));
    const WavFile whole = ParseWav(ReadBytes(source));
    ASSERT_EQ(shaped.sampleRate, whole.sampleRate);
    ASSERT_EQ(shaped.channels, whole.channels);
    const std::size_t channels = whole.channels;
    // Times fall on the nearest frame, as the program places them.
    const auto frameAt = [&](double seconds) {
        return static_cast<std::size_t>(std::llround(seconds * whole.sampleRate));
    };
    const std::vector<std::int16_t> kept = SamplesOf(shaped.data);
    const std::vector<std::int16_t> from = SamplesOf(whole.data);
    const std::size_t first = frameAt(cut.start);
    const std::size_t frames = frameAt(cut.end) - first;
    const std::size_t fadeIn = frameAt(cut.fadeIn);
    ASSERT_EQ(kept.size(), frames * channels);
    ASSERT_GE(from.size(), (first + frames) * channels);
    for (std::size_t c = 0; c < channels; ++c) {
        EXPECT_EQ(kept[c], 0) << "the fade in starts at silence";
        EXPECT_EQ(kept[(frames - 1) * channels + c], 0) << "the fade out ends at silence";
    }
    const auto middleBegin = static_cast<std::ptrdiff_t>(fadeIn * channels);
    const auto middleEnd = static_cast<std::ptrdiff_t>((frames - frameAt(cut.fadeOut)) * channels);
    EXPECT_TRUE(
        std::equal(kept.begin() + middleBegin, kept.begin() + middleEnd,
                   from.begin() + static_cast<std::ptrdiff_t>(first * channels) + middleBegin))
        << "between the fades the part is as it was";
    const std::size_t half = fadeIn / 2 * channels;
    EXPECT_NEAR(kept[half], from[first * channels + half] / 2.0, 1.0)
        << "halfway into the fade in, the sound is at half its strength";
}

}  // namespace stadivox::test
