#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/id_dialog.h"
#include "app/message.h"
#include "win32/encoding_progress.h"
#include "win32/window_fonts.h"

namespace stadivox::win32 {

// The ID dialog's window (its flow is IdDialog's): the user types the ID, chooses player or
// team, and confirms with the button or with Enter anywhere in the dialog. Created once with the
// main window, hidden, and shown modally for each chant. The chosen kind stays between showings;
// the ID is cleared whenever the dialog closes and opens with the keyboard in it; once it closes,
// the keyboard goes back to the owner. The ID edit takes digits only, ten at most; a paste that
// would leave anything else is refused whole.
class ChantIdDialog final : private IdDialogView {
public:
    ChantIdDialog(HWND owner, MessageService& messages);
    ChantIdDialog(const ChantIdDialog&) = delete;
    ChantIdDialog& operator=(const ChantIdDialog&) = delete;
    ~ChantIdDialog();

    HWND hwnd() const { return dialog_; }
    HWND Control(int id) const { return ::GetDlgItem(dialog_, id); }
    bool IsShown() const { return showing_; }
    const EncodingProgress& progress() const { return progress_; }
    IdDialog& flow() { return flow_; }

    INT_PTR HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // The ID edit's own messages: typed characters and pastes.
    LRESULT HandleControlMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

private:
    std::string TypedId() const override;
    ChantKind ChosenKind() const override;
    void ShowCaptions(const LanguageTexts& texts) override;
    void ClearId() override;
    void ShowLevelling(const std::optional<std::string>& line) override;
    bool LevellingKept() const override;
    // The owner stays disabled until the dialog closes.
    void ShowModal() override;
    void Close() override;
    void RunAside(const std::function<void()>& work) override;
    std::expected<void, std::string> Decode(const std::string& source,
                                            const std::string& target) override;
    void MessageClosed() override;

    void CreateControls(HWND dialog);
    void CentreOnDesktop();
    // The dialog's client area at its designed size, or grown to `width` by `height`.
    void SizeClient(int width, int height);
    // Whether the edit may take `inserted` in place of its selection.
    bool AcceptsInsertion(HWND edit, std::wstring_view inserted) const;

    HWND owner_;
    std::unique_ptr<WindowFonts> fonts_;
    HWND dialog_ = nullptr;
    EncodingProgress progress_;
    IdDialog flow_;
    bool showing_ = false;
};

}  // namespace stadivox::win32
