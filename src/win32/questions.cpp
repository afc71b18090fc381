/*
 * Puts two questions to the user in system dialogs: a yes or no, and a choice among the kinds of
 * chant. Both wait for the answer, and a dialog that fails to open counts as a no or as no choice.
 */
#include "win32/questions.h"

#include <commctrl.h>

#include <cstddef>
#include <vector>

#include "app/chant_texts.h"
#include "app/message.h"
#include "win32/wide_text.h"

namespace stadivox::win32 {

// No is the default button, so pressing Enter straight away does not confirm.
bool Confirm(HWND owner, const std::string& question) {
    return ::MessageBoxW(owner, Wide(question).c_str(), Wide(kApplicationTitle).c_str(),
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::optional<ChantKind> ChooseKind(HWND owner, const LanguageTexts& texts) {
    // A message box cannot name its buttons; a task dialog (common controls 6) can.
    std::vector<std::wstring> names;
    // The buttons keep bare pointers into these strings, so the list is completed first: growing
    // it later could move the strings and leave the pointers dangling.
    for (const ChantKindFacts& facts : kChantKinds) {
        names.push_back(Wide(KindText(facts.kind, texts)));
    }
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (std::size_t i = 0; i < kChantKinds.size(); ++i) {
        buttons.push_back({KindAnswerId(kChantKinds[i].kind), names[i].c_str()});
    }
    // Held in locals because the configuration stores only pointers, which must last until the
    // dialog returns.
    const std::wstring title = Wide(kApplicationTitle);
    const std::wstring question = Wide(texts[TextKey::BatchKindQuestion]);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Allowing cancellation lets Escape and the close box dismiss the dialog, reported as the
    // Cancel button.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_INFORMATION_ICON;
    config.pszContent = question.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = KindAnswerId(kChantKinds.front().kind);
    int pressed = IDCANCEL;
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        return std::nullopt;
    }
    // The pressed button's ID is turned back into its kind; an ID matching none of them gives an
    // empty result.
    for (const ChantKindFacts& facts : kChantKinds) {
        if (pressed == KindAnswerId(facts.kind)) {
            return facts.kind;
        }
    }
    return std::nullopt;
}

}  // namespace stadivox::win32
