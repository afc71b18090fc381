// The Windows program's composition root: the system's own message box, folder dialog,
// registry and sound output, the program started in its order, the message loop, and the
// settings saved at the end.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "audio/wave_out_output_windows.h"
#include "core/program_location.h"
#include "win32/message_box.h"
#include "win32/message_loop.h"
#include "win32/program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    // The shell's folder dialog and icons are COM objects of this thread's apartment.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES |
                                                                          ICC_USEREX_CLASSES |
                                                                          ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);

    int status = 0;
    {
        stadivox::WindowsMessageBox messages;
        stadivox::win32::SystemFolderDialog folderDialog;
        auto program = stadivox::win32::Program::Start(stadivox::win32::ProgramEnvironment{
            stadivox::ExecutableFolder(),
            stadivox::SystemGameRegistry(),
            messages,
            folderDialog,
            {},
            [] {
                return std::unique_ptr<stadivox::audio::AudioOutput>(
                    stadivox::audio::WaveOutAudioOutput::OpenDefault());
            }});
        if (program) {
            program->Show(showCommand);
            status = stadivox::win32::RunMessageLoop(program->mainWindow().hwnd());
            program->SaveSettings();
        }
    }
    if (SUCCEEDED(com)) {
        ::CoUninitialize();
    }
    return status;
}
