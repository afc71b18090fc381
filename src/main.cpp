#include <QApplication>
#include <QIcon>

#include "audio/qt_audio_output.h"
#include "core/program_location.h"
#include "gui/program.h"
#include "gui/quit_on_signal.h"
#include "gui/system_message_box.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    stadivox::qt::NameTheApplication();
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("stadivox"),
        QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/stadivox.png"))));

    stadivox::qt::SystemMessageBox messages;
    stadivox::qt::SystemFolderDialog folderDialog;
    stadivox::qt::SystemQuestions questions;
    auto program = stadivox::qt::Program::Start(
        stadivox::qt::ProgramEnvironment{stadivox::ExecutableFolder(),
                                         stadivox::SystemGameRegistry(),
                                         messages,
                                         folderDialog,
                                         questions,
                                         {},
                                         [] {
                                             return std::unique_ptr<stadivox::audio::AudioOutput>(
                                                 stadivox::audio::QtAudioOutput::OpenDefault());
                                         },
                                         stadivox::SettingsFolder()});
    if (!program) {
        return 0;
    }
    program->Show();
    stadivox::qt::QuitOnTerminationSignals(&application);
    const int status = QApplication::exec();
    program->SaveSettings();
    return status;
}
