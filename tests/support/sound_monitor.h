#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace stadivox::test {

// The loudest sample among the next `frames` stereo frames that the default output plays: the
// sound server's monitor of its output is recorded and measured. The server hands the
// monitor's data over in bursts, so this reads until it has them.
inline int RecordPeak(int frames = 22050) {
    QProcess recorder;
    recorder.start("parec", {"--device=@DEFAULT_MONITOR@", "--raw", "--format=s16le",
                             "--rate=44100", "--channels=2"});
    EXPECT_TRUE(recorder.waitForStarted(5000));
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (bytes.size() < frames * 4 && clock.elapsed() < 15000) {
        QTest::qWait(20);
        bytes += recorder.readAllStandardOutput();
    }
    recorder.kill();
    recorder.waitForFinished(5000);
    EXPECT_GE(bytes.size(), frames * 4) << "the sound server's monitor gave too little";
    int peak = 0;
    for (qsizetype i = 0; i + 1 < std::min<qsizetype>(bytes.size(), frames * 4); i += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, bytes.constData() + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

inline constexpr int kSilentPeak = 64;     // dither and rounding stay below this
inline constexpr int kAudiblePeak = 3000;  // the corpus's tones peak near 16000

}  // namespace stadivox::test
