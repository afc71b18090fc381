// The system's own boxes that the program opens: the message box and the folder dialog, shown
// for real and answered from inside their modal loops.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_folder.h"
#include "win32/folder_dialog.h"
#include "win32/message_box.h"
#include "win32/wide_text.h"
#include "window_driver.h"

namespace stadivox {
namespace {

// The box's text lies in its static control 0xFFFF.
constexpr int kMessageTextId = 0xFFFF;

// Whether a static control of the window shows an icon.
bool HasIcon(HWND window) {
    bool found = false;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM result) -> BOOL {
            const auto style = static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE));
            if ((style & SS_TYPEMASK) == SS_ICON && ::SendMessageW(child, STM_GETICON, 0, 0) != 0) {
                *reinterpret_cast<bool*>(result) = true;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(SystemMessageBox, ShowsTheTextUnderTheSystemsTitleWithOneButton) {
    struct {
        std::string caption;
        std::string text;
        bool icon = false;
        bool cancelButton = true;
    } seen;
    const test::WhenReady answer([] { return !test::ShownDialogs().empty(); },
                                 [&] {
                                     const HWND box = test::ShownDialogs().front();
                                     seen.caption = test::Text(box);
                                     seen.text = test::Text(::GetDlgItem(box, kMessageTextId));
                                     seen.icon = HasIcon(box);
                                     seen.cancelButton = ::GetDlgItem(box, IDCANCEL) != nullptr;
                                     ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                                 });
    WindowsMessageBox().Show(Message{TextKey::GameFolderMissing,
                                     "Папка то не существует!",
                                     MessageIcon::Warning,
                                     MessageModality::TaskModal,
                                     {}});
    ASSERT_TRUE(answer.done());
    EXPECT_EQ(seen.caption, "Error") << "the system's own title";
    EXPECT_EQ(seen.text, "Папка то не существует!");
    EXPECT_TRUE(seen.icon);
    EXPECT_FALSE(seen.cancelButton) << "one OK button";
}

// The first edit control inside a window.
HWND FirstEdit(HWND window) {
    HWND found = nullptr;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM result) -> BOOL {
            wchar_t name[16] = {};
            ::GetClassNameW(child, name, 16);
            if (std::wstring(name) == L"Edit") {
                *reinterpret_cast<HWND*>(result) = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class FolderDialogTest : public testing::Test {
protected:
    FolderDialogTest() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~FolderDialogTest() override { ::CoUninitialize(); }
};

// The shell's folder picker opens at the folder asked for; OK gives that folder, Cancel nothing.
TEST_F(FolderDialogTest, OpensAtTheStartAndGivesTheChosenFolder) {
    const test::TempFolder folder;
    fs::create_directories(folder / "FM 2009");
    const std::string start = Utf8FromPath(folder.path());
    win32::SystemFolderDialog dialog;
    {
        // As a user types a folder's name into the dialog's name box and presses its OK button:
        // the name is taken in the folder the dialog opened at.
        const test::WhenReady choose([] { return !test::ShownDialogs().empty(); },
                                     [&] {
                                         const HWND shown = test::ShownDialogs().front();
                                         test::SetText(FirstEdit(shown), "FM 2009");
                                         ::PostMessageW(::GetDlgItem(shown, IDOK), BM_CLICK, 0, 0);
                                     });
        const auto chosen = dialog.ChooseFolder(nullptr, start);
        ASSERT_TRUE(choose.done());
        ASSERT_TRUE(chosen.has_value());
        EXPECT_TRUE(fs::equivalent(PathFromUtf8(*chosen), folder / "FM 2009")) << *chosen;
    }
    {
        const test::WhenReady cancel(
            [] { return !test::ShownDialogs().empty(); },
            [] { ::PostMessageW(test::ShownDialogs().front(), WM_COMMAND, IDCANCEL, 0); });
        EXPECT_EQ(dialog.ChooseFolder(nullptr, start), std::nullopt);
        EXPECT_TRUE(cancel.done());
    }
}

}  // namespace
}  // namespace stadivox
