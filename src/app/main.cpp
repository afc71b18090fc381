/*
 * Builds the Qt application, the main window and the ID dialog on the stack, links them and runs
 * the event loop until the program quits.
 */
#include "Unit1.h"
#include "Unit2.h"
#include "program_folder.h"
#include "quit_on_signal.h"
#include "stadivox_application.h"
#include "system_message_box.h"

int main(int argc, char* argv[]) {
    stadivox::StadivoxApplication application(argc, argv);
    stadivox::SystemMessageBox messages;
    stadivox::SystemFolderDialog folderDialog;
    application.SetErrorMessages(&messages);

    stadivox::TForm1 Form1(stadivox::MainWindowEnvironment{
        stadivox::ProgramFolder(), &stadivox::SystemGameRegistry(), &messages, &folderDialog, {}});
    if (Form1.StartUpFailed()) {
        return 0;
    }
    // Form2 is built on Form1, so it is declared after it and destroyed first.
    stadivox::TForm2 Form2(Form1, Form1, messages, Form1.texts());
    Form1.SetIdDialog(&Form2);
    Form1.show();
    stadivox::QuitOnTerminationSignals(&application);
    return stadivox::StadivoxApplication::exec();
}
