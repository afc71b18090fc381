// The titles a window manager shows, read from the X server as it would read them: this test
// runs on the xcb platform under Xvfb. Qt appends the application's display name to every
// title when one is set; the designed titles are exact.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include "audio_corpus.h"
#include "gui/system_message_box.h"
#include "program_fixture.h"

namespace stadivox {
namespace {

using namespace qt;

// The window's _NET_WM_NAME, as xprop prints it: NAME(UTF8_STRING) = "title".
QString ShownTitle(const QWidget& window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window.winId()), "_NET_WM_NAME"});
    EXPECT_TRUE(xprop.waitForFinished(5000));
    const QString output = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = output.indexOf('"');
    const qsizetype last = output.lastIndexOf('"');
    if (first < 0 || last <= first) {
        ADD_FAILURE() << "xprop printed " << output.toStdString();
        return {};
    }
    return output.mid(first + 1, last - first - 1);
}

// Runs `action` on the first window `find` gives while something modal runs.
void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget&)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* window = find();
        if (window == nullptr || !window->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        action(*window);
    });
    timer->start();
}

using WindowTitles = test::ProgramFixture;

TEST_F(WindowTitles, AreExactlyAsDesigned) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
    Start();
    EXPECT_EQ(ShownTitle(Window()), MainWindow::kCaption);

    Dialog().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog()));
    EXPECT_EQ(ShownTitle(Dialog()), "Enter ID");
    Dialog().hide();

    QString boxTitle;
    WhenShown([] { return QApplication::activeModalWidget(); },
              [&](QWidget& box) {
                  boxTitle = ShownTitle(box);
                  static_cast<QMessageBox&>(box).accept();
              });
    SystemMessageBox().Show(
        Message{std::nullopt, "text", MessageIcon::Error, MessageModality::TaskModal, {}});
    EXPECT_EQ(boxTitle, "Error");

    QString progressTitle;
    EncodingProgress progress;
    WhenShown([&] { return progress.window(); },
              [&](QWidget& window) { progressTitle = ShownTitle(window); });
    test::TempFolder folder;
    EXPECT_TRUE(progress.Decode(test::CorpusFile("stereo-44k-cbr.mp3"),
                                Utf8FromPath(folder / "fm_pl_1.wav")));
    EXPECT_EQ(progressTitle, "Encoding to waw...");
}

}  // namespace
}  // namespace stadivox
