#include "win32/questions.h"

#include <commctrl.h>

#include "app/message.h"
#include "win32/wide_text.h"

namespace stadivox::win32 {

bool Confirm(HWND owner, const std::string& question) {
    return ::MessageBoxW(owner, Wide(question).c_str(), Wide(kApplicationTitle).c_str(),
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::optional<ChantKind> ChooseKind(HWND owner, const LanguageTexts& texts) {
    // A message box cannot name its buttons; a task dialog (common controls 6) can.
    const std::wstring player = Wide(texts[TextKey::Player]);
    const std::wstring team = Wide(texts[TextKey::Team]);
    const std::wstring title = Wide(kApplicationTitle);
    const std::wstring question = Wide(texts[TextKey::BatchKindQuestion]);
    const TASKDIALOG_BUTTON buttons[] = {{kPlayerAnswerId, player.c_str()},
                                         {kTeamAnswerId, team.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_INFORMATION_ICON;
    config.pszContent = question.c_str();
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = kPlayerAnswerId;
    int pressed = IDCANCEL;
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        return std::nullopt;
    }
    if (pressed == kPlayerAnswerId) {
        return ChantKind::Player;
    }
    if (pressed == kTeamAnswerId) {
        return ChantKind::Team;
    }
    return std::nullopt;
}

}  // namespace stadivox::win32
