// The main of the tests that need Qt: windows on the offscreen platform unless a display is
// asked for, and the audio output of the session's sound server.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/program.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    stadivox::qt::NameTheApplication();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
