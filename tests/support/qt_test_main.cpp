// The main of the tests that need Qt: windows on the offscreen platform unless a display is
// asked for, and the audio output of the session's sound server.
#include <gtest/gtest.h>

#include "stadivox_application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    stadivox::StadivoxApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
