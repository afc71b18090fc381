// The progress window of a decoding: shown while the decoding runs, gone after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "audio_corpus.h"
#include "gui/encoding_progress_dialog.h"
#include "temp_folder.h"

namespace stadivox {
namespace {

using namespace qt;

// A zero-interval timer looks at the progress object from inside the event handling that Decode
// does while it works, so both tests watch the window without a second thread. The first collects
// what each round saw and judges it once Decode has returned; the second keeps the same watch over
// a source that holds no audio.
TEST(EncodingProgress, WindowIsShownWhileDecodingAndGoneAfter) {
    EncodingProgress progress;
    test::TempFolder folder;
    int rounds = 0;
    int roundsWithoutWindow = 0;
    // Only ever and-ed with new findings, so one bad round keeps it false to the end.
    bool shownThroughout = true;
    std::vector<int> values;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!progress.IsRunning()) {
            return;
        }
        ++rounds;
        const QProgressDialog* window = progress.window();
        if (window == nullptr) {
            // Once, as the window closes: the windows handle what is pending one last time.
            ++roundsWithoutWindow;
            return;
        }
        // The whole title shows: the window is as wide as its title bar needs.
        shownThroughout = shownThroughout && window->isVisible() &&
                          window->width() >= TitleWidth(*window) &&
                          !(window->windowFlags() & Qt::WindowCloseButtonHint) &&
                          window->windowTitle() == "Encoding to waw..." && window->minimum() == 0 &&
                          window->maximum() == 100;
        if (window != nullptr) {
            values.push_back(window->value());
        }
    });
    watch.start();
    ASSERT_TRUE(progress.Decode(test::CorpusFile("stereo-44k-cbr.mp3"),
                                Utf8FromPath(folder / "fm_pl_1.wav")));
    watch.stop();
    // With no rounds at all, shownThroughout would still be true and an empty list of values would
    // count as sorted.
    EXPECT_GT(rounds, 3) << "the windows handled events while decoding";
    EXPECT_TRUE(shownThroughout);
    EXPECT_EQ(roundsWithoutWindow, 1);
    // Equal neighbours pass: 0, 7, 7, 20 is in order, while 20, 7 would mean progress that steps
    // back.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_FALSE(progress.IsRunning());
    EXPECT_EQ(progress.window(), nullptr);
}

TEST(EncodingProgress, SourceWithoutAudioShowsNoWindow) {
    EncodingProgress progress;
    test::TempFolder folder;
    bool everShown = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { everShown = everShown || progress.window(); });
    watch.start();
    const auto decoded = progress.Decode(Utf8FromPath(folder.Write("text.mp3", "not audio")),
                                         Utf8FromPath(folder / "fm_pl_1.wav"));
    // Gives the watch one more turn after Decode has returned, so a window left behind would still
    // be seen.
    QCoreApplication::processEvents();
    EXPECT_FALSE(decoded.has_value());
    EXPECT_FALSE(everShown);
    EXPECT_EQ(progress.window(), nullptr);
}

}  // namespace
}  // namespace stadivox
