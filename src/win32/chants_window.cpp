/*
 * Shows the chants in a table that can be filtered and sorted, and passes what the buttons ask for
 * to chants_, which calls back into this window to show, confirm or run things. rows_ holds the
 * texts and sort keys in catalogue order, and each list item carries its chant's index, so
 * filtering and sorting never lose track of which chant a row stands for. Levelling runs while
 * messages are still served, so handlers can be entered, and the window can even go, before Level
 * returns. Loudness measured in the background arrives through a posted message and is written
 * into the rows already there.
 */
#include "win32/chants_window.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <set>
#include <thread>

#include "app/chant_actions.h"
#include "app/chant_texts.h"
#include "core/change_history.h"
#include "win32/controls.h"
#include "win32/dpi.h"
#include "win32/layout.h"
#include "win32/message_loop.h"
#include "win32/questions.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {
namespace {

// One width for each column of the chants table: a column added there must be given its width.
constexpr std::array<int, kChantColumnCount> kColumnWidths = {60, 90, 150, 60, 160, 150};

// The target list's entries, in the order of the modes.
constexpr LoudnessMode kTargetModes[] = {LoudnessMode::Off, LoudnessMode::Lufs, LoudnessMode::Game};

// One decimal, whatever the user's locale.
std::string LufsText(double lufs) {
    char text[32];
    // to_chars writes no terminating null, so the string is built up to end.ptr. -14 becomes
    // "-14.0".
    const auto end = std::to_chars(text, text + sizeof text, lufs, std::chars_format::fixed, 1);
    return std::string(text, end.ptr);
}

}  // namespace

// chants_ is given this object twice while it is still being built, so nothing may call back
// through it until the window and its controls exist.
ChantsWindow::ChantsWindow(HWND owner, GameFolder game, audio::PreviewPlayer& player,
                           MessageService& messages, const LanguageTexts& texts,
                           LoudnessSetting& loudness)
    : ModalWindow(owner, {360, 200}),
      messages_(messages),
      texts_(texts),
      loudness_(loudness),
      chants_(std::move(game), player, texts, *this, *this) {
    Create(this, kClassName, texts_[TextKey::ChantsCaption], chants_layout::kClientWidth,
           chants_layout::kClientHeight);
    // The controls need the window, and Layout needs the controls.
    CreateControls();
    Layout();
    Reload();
}

ChantsWindow::~ChantsWindow() {
    // Measuring reports to this window's handle (see MeasuredNote), so it is stopped before the
    // window is destroyed.
    chants_.StopMeasuring();
    // The window may already have been destroyed while work ran aside; window_ is then null.
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
}

void ChantsWindow::CreateControls() {
    fonts_ = std::make_unique<WindowFonts>(dpi_);
    const HWND filter = MakeControl(window_, L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL,
                                    kChantFilterId, WS_EX_CLIENTEDGE);
    // TRUE keeps the hint visible while the empty edit has the keyboard.
    const std::wstring hint = Wide(texts_[TextKey::ChantsFilter]);
    ::SendMessageW(filter, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(hint.c_str()));
    // Several chants can be chosen for Level; Play and Remove take the focused one.
    const HWND list =
        MakeControl(window_, WC_LISTVIEWW, "", WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
                    kChantListId, WS_EX_CLIENTEDGE);
    // A click anywhere in a row chooses it, not just one on the first column, and drawing through
    // a buffer keeps refills from flickering.
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const auto titles = ChantColumnTitles(texts_);
    for (int column = 0; column < static_cast<int>(kChantColumnCount); ++column) {
        // A copy of its own, because pszText wants a pointer to writable text; it has to live
        // until the message below has been answered.
        std::wstring title = Wide(titles[static_cast<std::size_t>(column)]);
        LVCOLUMNW item{};
        item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        item.pszText = title.data();
        // A starting width; FitColumns sets the final one when Layout runs.
        item.cx = Scale(kColumnWidths[static_cast<std::size_t>(column)], dpi_);
        item.iSubItem = column;
        ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item));
    }
    MakeControl(window_, L"BUTTON", texts_[TextKey::PlayButton], WS_TABSTOP | BS_PUSHBUTTON,
                kPlayChantId);
    MakeControl(window_, L"BUTTON", texts_[TextKey::RemoveButton], WS_TABSTOP | BS_PUSHBUTTON,
                kRemoveChantId);
    MakeControl(window_, L"BUTTON", texts_[TextKey::UndoButton], WS_TABSTOP | BS_PUSHBUTTON,
                kUndoChangeId);
    MakeControl(window_, L"BUTTON", texts_[TextKey::DropMissing], WS_TABSTOP | BS_AUTOCHECKBOX,
                kDropMissingId);
    MakeControl(window_, L"BUTTON", texts_[TextKey::RepairButton], WS_TABSTOP | BS_PUSHBUTTON,
                kRepairChantsId);
    const HWND target = MakeControl(window_, L"COMBOBOX", "",
                                    WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kTargetComboId);
    // An entry's position is used as an index into kTargetModes, so this order must match that
    // array: a swap here would choose the wrong mode without any error.
    for (const TextKey key : {TextKey::TargetOff, TextKey::TargetLufs, TextKey::TargetGame}) {
        ::SendMessageW(target, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(Wide(texts_[key]).c_str()));
    }
    MakeControl(window_, L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, kTargetLufsId, WS_EX_CLIENTEDGE);
    MakeControl(window_, L"BUTTON", texts_[TextKey::LevelButton], WS_TABSTOP | BS_PUSHBUTTON,
                kLevelButtonId);
    MakeControl(window_, L"BUTTON", texts_[TextKey::ClearHistory], WS_TABSTOP | BS_PUSHBUTTON,
                kClearHistoryId);
    // A control added above must be listed here too, or it keeps the system font.
    for (const int id :
         {kChantFilterId, kChantListId, kPlayChantId, kRemoveChantId, kUndoChangeId, kDropMissingId,
          kRepairChantsId, kTargetComboId, kTargetLufsId, kLevelButtonId, kClearHistoryId}) {
        SetFont(Control(id), fonts_->regular());
    }
    // Only the player changes the number from here on: EN_CHANGE takes each one that reads.
    SetWindowTextUtf8(Control(kTargetLufsId), LufsText(loudness_.lufs));
    ShowTarget();
}

// Brings the target list, the number and the Level button into line with the setting and with
// whether levelling is under way.
void ChantsWindow::ShowTarget() {
    for (int i = 0; i < static_cast<int>(std::size(kTargetModes)); ++i) {
        // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not lead back into TakeTarget.
        if (kTargetModes[i] == loudness_.mode) {
            ::SendMessageW(Control(kTargetComboId), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
    }
    const HWND number = Control(kTargetLufsId);
    // Whether the text reads as a number is passed separately, because loudness_.lufs keeps the
    // last number that did and cannot tell.
    const LevelControls controls = LevelControlsFor(loudness_, chants_.Levelling(),
                                                    ParseLufs(WindowTextUtf8(number)).has_value());
    ::EnableWindow(number, controls.numberEnabled);
    ::EnableWindow(Control(kLevelButtonId), controls.levelEnabled);
}

void ChantsWindow::TakeTarget() {
    const auto chosen = ::SendMessageW(Control(kTargetComboId), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is chosen; the mode then stays as it was.
    if (chosen >= 0 && chosen < static_cast<LRESULT>(std::size(kTargetModes))) {
        loudness_.mode = kTargetModes[chosen];
    }
    ShowTarget();
}

void ChantsWindow::Layout() {
    using namespace chants_layout;
    RECT client{};
    ::GetClientRect(window_, &client);
    const int margin = Scale(kMargin, dpi_);
    const int spacing = Scale(kSpacing, dpi_);
    const int row = Scale(kRowHeight, dpi_);
    const int button = Scale(kButtonWidth, dpi_);
    const int width = client.right - 2 * margin;
    // The two lower rows are measured up from the bottom edge and the filter down from the top;
    // the list gets what lies between.
    const int buttonsTop = client.bottom - margin - row;
    Place(Control(kChantFilterId), margin, margin, width, row);
    const int targetTop = buttonsTop - spacing - row;
    // With a margin of 10, a spacing of 5, rows of 20 and a client height of 400, the buttons
    // start at 370 and the target row at 345. The list starts at 35 and is 345 - 5 - 35 = 305
    // high, ending one spacing above the target row.
    Place(Control(kChantListId), margin, margin + row + spacing, width,
          targetTop - spacing - (margin + row + spacing));
    const int targetWidth = Scale(kTargetWidth, dpi_);
    const int lufsWidth = Scale(kLufsWidth, dpi_);
    // A drop-down list's height is its list's too.
    Place(Control(kTargetComboId), margin, targetTop, targetWidth,
          row + Scale(kTargetListHeight, dpi_));
    Place(Control(kTargetLufsId), margin + targetWidth + spacing, targetTop, lufsWidth, row);
    Place(Control(kLevelButtonId), margin + targetWidth + lufsWidth + 2 * spacing, targetTop,
          button, row);
    const int clearWidth = Scale(kClearHistoryWidth, dpi_);
    Place(Control(kClearHistoryId), client.right - margin - clearWidth, targetTop, clearWidth, row);
    Place(Control(kPlayChantId), margin, buttonsTop, button, row);
    Place(Control(kRemoveChantId), margin + button + spacing, buttonsTop, button, row);
    // This row is filled from both ends: Play and Remove from the left, Repair and the switch from
    // the right.
    const int repairLeft = client.right - margin - button;
    Place(Control(kRepairChantsId), repairLeft, buttonsTop, button, row);
    const int switchWidth = Scale(kSwitchWidth, dpi_);
    const int switchLeft = repairLeft - spacing - switchWidth;
    Place(Control(kDropMissingId), switchLeft, buttonsTop, switchWidth, row);
    // Undo names the change it takes back: it takes the room left between Remove and the switch.
    const int undoLeft = margin + 2 * (button + spacing);
    Place(Control(kUndoChangeId), undoLeft, buttonsTop, switchLeft - spacing - undoLeft, row);
    // Both measure the control they fit, so they run after the list and the Undo button have their
    // new sizes.
    FitColumns();
    FitUndoCaption();
}

void ChantsWindow::FitColumns() {
    const HWND list = Control(kChantListId);
    if (list == nullptr) {
        return;
    }
    // Room beside a title for the padding and the sort arrow the header draws.
    const int titleRoom = Scale(30, dpi_);
    const auto titles = ChantColumnTitles(texts_);
    int used = 0;
    // Stops before the last column, which is given the remainder below.
    for (std::size_t column = 0; column + 1 < kChantColumnCount; ++column) {
        const std::wstring title = Wide(titles[column]);
        // The designed width, or more if the translated title needs it: at 96 DPI a title 80
        // pixels wide in the second column needs 80 + 30 = 110 and overrides its 90.
        const int width =
            std::max(Scale(kColumnWidths[column], dpi_),
                     static_cast<int>(::SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                     reinterpret_cast<LPARAM>(title.c_str()))) +
                         titleRoom);
        ListView_SetColumnWidth(list, static_cast<int>(column), width);
        used += width;
    }
    // The last column takes what is left of the list, less room for its vertical scroll bar,
    // so the list never needs a horizontal one.
    RECT client{};
    ::GetClientRect(list, &client);
    // If the first five columns keep their designed widths, 520 in all, a client width of 700 and
    // a scroll bar of 17 leave 163.
    const int rest = client.right - used - ::GetSystemMetrics(SM_CXVSCROLL);
    // However narrow the list gets, the last column keeps half its designed width, 75 of 150
    // before scaling.
    ListView_SetColumnWidth(list, static_cast<int>(kChantColumnCount - 1),
                            std::max(rest, Scale(kColumnWidths.back() / 2, dpi_)));
}

// Works from undoCaption_, the whole text, and not from what the button shows, so that a wider
// window brings back what a narrower one cut off.
void ChantsWindow::FitUndoCaption() {
    const HWND undo = Control(kUndoChangeId);
    if (undo == nullptr || undoCaption_.empty()) {
        return;
    }
    RECT bounds{};
    ::GetClientRect(undo, &bounds);
    // A push button centres its caption and clips both ends when it is too long: cut its end.
    const int room = bounds.right - Scale(12, dpi_);
    const HDC dc = ::GetDC(undo);
    // A fresh device context measures with the system font, so the button's own is selected first.
    // The earlier font goes back before the context is released.
    const HGDIOBJ before =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(undo, WM_GETFONT, 0, 0)));
    const auto widthOf = [dc](const std::wstring& text) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    const std::wstring whole = Wide(undoCaption_);
    std::wstring shown = whole;
    std::size_t kept = whole.size();
    // A caption that fits is left alone. Otherwise one more character goes in each round and the
    // rest is measured together with its dots, so "Undo removal" may end as "Undo rem...". With no
    // room at all, the dots alone remain.
    while (kept > 0 && widthOf(shown) > room) {
        --kept;
        // Never half of a surrogate pair.
        if (kept > 0 && IS_HIGH_SURROGATE(whole[kept - 1])) {
            // The low half was cut just before, so its high half goes with it.
            --kept;
        }
        shown = whole.substr(0, kept) + L"...";
    }
    ::SelectObject(dc, before);
    ::ReleaseDC(undo, dc);
    ::SetWindowTextW(undo, shown.c_str());
}

void ChantsWindow::ShowModal() {
    RunModal(Control(kChantListId));
}

bool ChantsWindow::Confirm(const std::string& question) {
    // The qualifier reaches the free function, which this member's name hides.
    return win32::Confirm(window_, question);
}

void ChantsWindow::Show(const Message& message) {
    messages_.Show(message);
    // Wine enables every window again when a box closes; the owner stays disabled meanwhile.
    if (showing_) {
        ::EnableWindow(owner_, FALSE);
    }
}

void ChantsWindow::ShowChants() {
    // Row i must stand for chant i of the catalogue: TakeMeasures finds rows by the same index
    // with which SelectedChant finds chants.
    rows_ = ChantRows(chants_.catalogue(), texts_);
    // The old catalogue's chants are not the new one's: nothing stays chosen.
    ListView_DeleteAllItems(Control(kChantListId));
    ShowRows();
}

void ChantsWindow::ShowUndo(const UndoButton& button) {
    const HWND undo = Control(kUndoChangeId);
    undoCaption_ = button.caption;
    // Set in full first: FitUndoCaption returns early on an empty caption, so this is what clears
    // the button's old text.
    SetWindowTextUtf8(undo, button.caption);
    FitUndoCaption();
    ::EnableWindow(undo, button.enabled);
}

// While levelling runs the button stays disabled, whatever the caller asks.
void ChantsWindow::ShowClearHistory(bool enabled) {
    ::EnableWindow(Control(kClearHistoryId), enabled && !chants_.Levelling());
}

// Play and Remove depend on how many chants are chosen, so this runs after each change of the
// selection and after the rows are refilled.
void ChantsWindow::ShowChosen() {
    const ChosenControls controls = ChosenControlsFor(ChosenChants().size(), chants_.Levelling());
    ::EnableWindow(Control(kPlayChantId), controls.playEnabled);
    ::EnableWindow(Control(kRemoveChantId), controls.removeEnabled);
}

std::function<void()> ChantsWindow::MeasuredNote() {
    // Captures the handle and not the object, and posts instead of calling, so it can be called on
    // any thread; TakeMeasures then runs on the window's own.
    return [window = window_] { ::PostMessageW(window, kMeasuredMessage, 0, 0); };
}

void ChantsWindow::TakeMeasures() {
    const auto measured = chants_.TakeMeasures();
    if (measured.empty()) {
        return;
    }
    const HWND list = Control(kChantListId);
    for (const auto& [chant, loudness] : measured) {
        // The row is updated even when the filter hides it, so the figure is there once the row is
        // shown again.
        ShowLoudness(rows_, chant, loudness, texts_);
        LVFINDINFOW find{};
        find.flags = LVFI_PARAM;
        // Looks the item up by the chant index it carries, since its position depends on the
        // filter and the order.
        find.lParam = static_cast<LPARAM>(chant);
        const auto item = ::SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(&find));
        // Negative when the filter hides the chant: there is then no cell to write.
        if (item >= 0 && chant < rows_.size()) {
            std::wstring text = Wide(rows_[chant].texts[kLoudnessColumn]);
            LVITEMW cell{};
            cell.iSubItem = static_cast<int>(kLoudnessColumn);
            cell.pszText = text.data();
            ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                           reinterpret_cast<LPARAM>(&cell));
        }
    }
    // New figures can move rows when the table is sorted by them. In any other order the cells
    // written above are enough, and the list is not refilled.
    if (sortColumn_ == kLoudnessColumn) {
        ShowRows();
    }
}

std::vector<std::size_t> ChantsWindow::ChosenChants() const {
    const HWND list = Control(kChantListId);
    // The set puts the indexes in ascending order whatever order the table is in; the binary
    // search in ShowRows depends on that.
    std::set<std::size_t> chosen;
    // The search begins after the item given, so -1 starts it at the first row.
    for (int item = ListView_GetNextItem(list, -1, LVNI_SELECTED); item >= 0;
         item = ListView_GetNextItem(list, item, LVNI_SELECTED)) {
        LVITEMW row{};
        row.mask = LVIF_PARAM;
        row.iItem = item;
        ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
        chosen.insert(static_cast<std::size_t>(row.lParam));
    }
    return {chosen.begin(), chosen.end()};
}

void ChantsWindow::Level() {
    // Messages are served while chants_.Level runs, so a second request can arrive here before the
    // first has returned.
    if (chants_.Levelling()) {
        return;
    }
    // RunAside, called in the course of the levelling, fills this in; a value left from an earlier
    // run must not be taken for a new one.
    quit_.reset();
    chants_.Level(loudness_, ChosenChants());
    // The quit request was taken out of the queue while the work ran; posting it again lets the
    // message loops further out see it.
    if (quit_ && window_ != nullptr) {
        ::PostQuitMessage(*quit_);
    }
}

bool ChantsWindow::RunAside(const std::function<void()>& work) {
    // The window stays responsive; a close asked for meanwhile ends it afterwards.
    quit_ = RunAsideServingMessages(window_, work);
    // The messages served meanwhile may have destroyed the window, so the caller learns whether
    // there is still one to work with.
    return window_ != nullptr;
}

void ChantsWindow::SetBusy(bool busy) {
    // Can be reached after the window was destroyed during the work; there are no controls left to
    // change then.
    if (window_ == nullptr) {
        return;
    }
    for (const int id :
         {kRepairChantsId, kUndoChangeId, kClearHistoryId, kDropMissingId, kTargetComboId}) {
        ::EnableWindow(Control(id), !busy);
    }
    SetWindowTextUtf8(Control(kLevelButtonId),
                      texts_[busy ? TextKey::Levelling : TextKey::LevelButton]);
    // These two ask chants_.Levelling() for themselves, so its answer must already match `busy`
    // when this is called.
    ShowTarget();
    ShowChosen();
    if (!busy) {
        // The loop above enables Undo and Clear history without asking whether there is anything
        // to undo or clear, so chants_ is asked to show the latest change again.
        chants_.ShowLatestChange();
    }
}

bool ChantsWindow::RowComesFirst(const ChantRow& a, const ChantRow& b) const {
    // Compares the sort keys, not the texts on the screen. It must stay a strict "less than", as
    // std::stable_sort requires.
    return a.places[sortColumn_] < b.places[sortColumn_];
}

void ChantsWindow::ShowRows() {
    // Points into rows_, which must not change while this method runs.
    std::vector<const ChantRow*> shown;
    const std::string typed = WindowTextUtf8(Control(kChantFilterId));
    for (const ChantRow& row : rows_) {
        if (RowMatchesFilter(row, typed)) {
            shown.push_back(&row);
        }
    }
    std::stable_sort(shown.begin(), shown.end(), [this](const ChantRow* a, const ChantRow* b) {
        // Descending order swaps the two rows rather than negating the result: negated, two equal
        // rows would each come before the other, which sorting does not allow. Rows with equal
        // keys keep their catalogue order in both directions.
        return ascending_ ? RowComesFirst(*a, *b) : RowComesFirst(*b, *a);
    });

    const HWND list = Control(kChantListId);
    // The chosen chants stay chosen when the rows are shown again (in a new order, say).
    const std::vector<std::size_t> chosen = ChosenChants();
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // The chosen chants were read just above because this removes the selection along with the
    // items.
    ListView_DeleteAllItems(list);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int index = static_cast<int>(i);
        for (int column = 0; column < static_cast<int>(kChantColumnCount); ++column) {
            std::wstring text = Wide(shown[i]->texts[static_cast<std::size_t>(column)]);
            LVITEMW item{};
            item.iItem = index;
            item.iSubItem = column;
            item.pszText = text.data();
            item.mask = LVIF_TEXT;
            // The first column creates the item and stores the chant's index in it; the others can
            // only be set once the item exists.
            if (column == 0) {
                item.mask |= LVIF_PARAM;
                item.lParam = static_cast<LPARAM>(shown[i]->chant);
                ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            } else {
                ::SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            }
        }
        // A chosen chant that the filter hides is no longer chosen, and does not become so again
        // when the filter is cleared.
        if (std::binary_search(chosen.begin(), chosen.end(), shown[i]->chant)) {
            ListView_SetItemState(list, index, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    // The header shows the order with its arrow.
    const HWND header = ListView_GetHeader(list);
    for (std::size_t column = 0; column < kChantColumnCount; ++column) {
        HDITEMW item{};
        // The format is read, changed and written back, so the title's other flags, such as its
        // alignment, survive; a column that was sorted before loses its arrow here.
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == sortColumn_) {
            item.fmt |= ascending_ ? HDF_SORTUP : HDF_SORTDOWN;
        }
        ::SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
    }
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
    // The list's vertical scroll bar may have come or gone with the rows.
    FitColumns();
    // Filtering may have dropped some of the chosen chants, so the buttons are brought up to date.
    ShowChosen();
}

void ChantsWindow::SortBy(int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= kChantColumnCount) {
        return;
    }
    // A second click on the same header turns the order round.
    const auto chosen = static_cast<std::size_t>(column);
    // Another column starts ascending. Clicking a new header twice therefore gives ascending and
    // then descending.
    ascending_ = chosen == sortColumn_ ? !ascending_ : true;
    sortColumn_ = chosen;
    ShowRows();
}

// The pointer leads into the catalogue and holds until that is replaced; it is null when nothing
// is chosen.
const CatalogueChant* ChantsWindow::SelectedChant() const {
    const HWND list = Control(kChantListId);
    // With several chosen, the one with the focus, as the keyboard and the mouse leave it.
    int selected = ListView_GetNextItem(list, -1, LVNI_FOCUSED | LVNI_SELECTED);
    // ShowRows restores the selection but not the focus, so after a refill the first chosen row
    // stands in.
    if (selected < 0) {
        selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    }
    if (selected < 0) {
        return nullptr;
    }
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = selected;
    ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const auto index = static_cast<std::size_t>(item.lParam);
    const Catalogue& catalogue = chants_.catalogue();
    // An index beyond the catalogue gives null instead of a chant that does not exist.
    return index < catalogue.chants.size() ? &catalogue.chants[index] : nullptr;
}

bool ChantsWindow::DropsMissing() const {
    return ::SendMessageW(Control(kDropMissingId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

LRESULT ChantsWindow::OnNotify(const NMHDR& header) {
    // Other controls report through the same message, and their codes mean nothing here.
    if (header.idFrom != kChantListId) {
        return 0;
    }
    if (header.code == LVN_COLUMNCLICK) {
        // For a header click, iSubItem holds the column.
        SortBy(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
    } else if (header.code == NM_DBLCLK) {
        // A double-click on the empty space below the rows comes here too, with no chant chosen.
        chants_.Play(SelectedChant());
    } else if (header.code == LVN_ITEMCHANGED) {
        // Sent for each row whose state changes, so choosing many rows at once runs this many
        // times; it should stay cheap.
        ShowChosen();
    } else if (header.code == LVN_KEYDOWN &&
               reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_DELETE) {
        // Delete is Remove, question and all.
        if (::IsWindowEnabled(Control(kRemoveChantId))) {
            // The key reaches the list even while the button is disabled, so the button's state is
            // asked whether removing is allowed now.
            chants_.Remove(ChosenChants());
        }
    }
    return 0;
}

LRESULT ChantsWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kChantFilterId:
                    // The edit sends other notifications as well, such as gaining the focus, and
                    // those must not refill the list.
                    if (HIWORD(wParam) == EN_CHANGE) {
                        ShowRows();
                    }
                    return 0;
                case kPlayChantId:
                    chants_.Play(SelectedChant());
                    return 0;
                case kRemoveChantId:
                    chants_.Remove(ChosenChants());
                    return 0;
                case kRepairChantsId:
                    chants_.Repair(DropsMissing());
                    return 0;
                case kUndoChangeId:
                    chants_.Undo();
                    return 0;
                case kTargetComboId:
                    // Opening or closing the list without choosing also arrives here; a new choice
                    // is what counts.
                    if (HIWORD(wParam) == CBN_SELCHANGE) {
                        TakeTarget();
                    }
                    return 0;
                case kTargetLufsId:
                    if (HIWORD(wParam) == EN_CHANGE) {
                        // Text that does not read as a number leaves the last good one in the
                        // setting. ShowTarget runs either way, as the Level button depends on
                        // whether the text reads.
                        if (const auto lufs = ParseLufs(WindowTextUtf8(Control(kTargetLufsId)))) {
                            loudness_.lufs = *lufs;
                        }
                        ShowTarget();
                    }
                    return 0;
                case kLevelButtonId:
                    Level();
                    return 0;
                case kClearHistoryId:
                    chants_.ClearHistory();
                    return 0;
                case IDCANCEL:
                    // Escape.
                    showing_ = false;
                    return 0;
                default:
                    return 0;
            }
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case kMeasuredMessage:
            // Posted by the function MeasuredNote hands out, so the rows are changed on the
            // window's own thread.
            TakeMeasures();
            return 0;
        default:
            return HandleFrameMessage(window, message, wParam, lParam);
    }
}

}  // namespace stadivox::win32
