#include <QApplication>

#include "audio/qt_audio_output.h"
#include "core/message.h"
#include "gui/program.h"
#include "gui/program_folder.h"
#include "gui/quit_on_signal.h"
#include "gui/system_message_box.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The name goes to the task bar and the desktop entry; window titles stay exactly as
    // designed, so no display name is set (Qt would append it to every title).
    QApplication::setApplicationName(QString::fromLatin1(stadivox::kApplicationTitle));

    stadivox::SystemMessageBox messages;
    stadivox::SystemFolderDialog folderDialog;
    auto program = stadivox::Program::Start(stadivox::ProgramEnvironment{
        stadivox::ProgramFolder(), &stadivox::SystemGameRegistry(), &messages, &folderDialog, {},
        [] { return std::unique_ptr<stadivox::audio::AudioOutput>(
                 stadivox::audio::QtAudioOutput::OpenDefault()); }});
    if (!program) {
        return 0;
    }
    program->Show();
    stadivox::QuitOnTerminationSignals(&application);
    const int status = QApplication::exec();
    program->SaveSettings();
    return status;
}
