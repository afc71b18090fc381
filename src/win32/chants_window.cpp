#include "win32/chants_window.h"

#include <commctrl.h>

#include <algorithm>

#include "core/chant_texts.h"
#include "win32/dpi.h"
#include "win32/layout.h"
#include "win32/message_loop.h"
#include "win32/questions.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
constexpr const char* kColumnTitles[] = {"Kind", "ID", "File", "Length", "State"};
constexpr int kColumnWidths[] = {60, 90, 150, 60, 160};

HWND MakeControl(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style,
                 int id, DWORD exStyle = 0) {
    return ::CreateWindowExW(
        exStyle, windowClass, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

std::wstring Lowered(std::string_view utf8) {
    std::wstring text = Wide(utf8);
    ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// IDs sort as numbers; equal numbers ("7" and "007") by their text.
bool IdComesFirst(const std::string& a, const std::string& b) {
    const auto number = [](const std::string& id) { return id.empty() ? 0ULL : std::stoull(id); };
    return std::pair(number(a), a) < std::pair(number(b), b);
}

}  // namespace

ChantsWindow::ChantsWindow(HWND owner, GameFolder game, audio::PreviewPlayer& player,
                           MessageService& messages)
    : owner_(owner),
      game_(std::move(game)),
      player_(player),
      messages_(messages),
      dpi_(DpiOf(owner)) {
    RegisterWindowClass(kClassName, RoutedWindowProcedure<ChantsWindow>,
                        ::GetSysColorBrush(COLOR_BTNFACE));
    const SIZE size = OuterSize(chants_layout::kClientWidth, chants_layout::kClientHeight, kStyle,
                                kExStyle, dpi_);
    RECT ownerRect{};
    ::GetWindowRect(owner, &ownerRect);
    window_ =
        ::CreateWindowExW(kExStyle, kClassName, Wide(kChantsWindowCaption).c_str(), kStyle,
                          ownerRect.left + (ownerRect.right - ownerRect.left - size.cx) / 2,
                          ownerRect.top + (ownerRect.bottom - ownerRect.top - size.cy) / 2, size.cx,
                          size.cy, owner, nullptr, ::GetModuleHandleW(nullptr), this);
    CreateControls();
    Layout();
    Reload();
}

ChantsWindow::~ChantsWindow() {
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
}

void ChantsWindow::CreateControls() {
    fonts_ = std::make_unique<WindowFonts>(dpi_);
    const HWND filter = MakeControl(window_, L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL,
                                    kChantFilterId, WS_EX_CLIENTEDGE);
    ::SendMessageW(filter, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Filter"));
    const HWND list = MakeControl(window_, WC_LISTVIEWW, "",
                                  WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                  kChantListId, WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (int column = 0; column < kColumns; ++column) {
        std::wstring title = Wide(kColumnTitles[column]);
        LVCOLUMNW item{};
        item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        item.pszText = title.data();
        item.cx = Scale(kColumnWidths[column], dpi_);
        item.iSubItem = column;
        ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item));
    }
    MakeControl(window_, L"BUTTON", "Play", WS_TABSTOP | BS_PUSHBUTTON, kPlayChantId);
    MakeControl(window_, L"BUTTON", "Remove...", WS_TABSTOP | BS_PUSHBUTTON, kRemoveChantId);
    MakeControl(window_, L"BUTTON", kDropMissingText, WS_TABSTOP | BS_AUTOCHECKBOX, kDropMissingId);
    MakeControl(window_, L"BUTTON", "Repair", WS_TABSTOP | BS_PUSHBUTTON, kRepairChantsId);
    for (const int id : {kChantFilterId, kChantListId, kPlayChantId, kRemoveChantId, kDropMissingId,
                         kRepairChantsId}) {
        SetFont(Control(id), fonts_->regular());
    }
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
    const int buttonsTop = client.bottom - margin - row;
    const auto place = [](HWND control, int left, int top, int w, int h) {
        ::SetWindowPos(control, nullptr, left, top, std::max(w, 0), std::max(h, 0),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(Control(kChantFilterId), margin, margin, width, row);
    place(Control(kChantListId), margin, margin + row + spacing, width,
          buttonsTop - spacing - (margin + row + spacing));
    place(Control(kPlayChantId), margin, buttonsTop, button, row);
    place(Control(kRemoveChantId), margin + button + spacing, buttonsTop, button, row);
    const int repairLeft = client.right - margin - button;
    place(Control(kRepairChantsId), repairLeft, buttonsTop, button, row);
    const int switchWidth = Scale(kSwitchWidth, dpi_);
    place(Control(kDropMissingId), repairLeft - spacing - switchWidth, buttonsTop, switchWidth,
          row);
}

void ChantsWindow::ShowModal() {
    showing_ = true;
    ::EnableWindow(owner_, FALSE);
    ::ShowWindow(window_, SW_SHOW);
    ::SetFocus(Control(kChantListId));
    RunModalLoop(window_, showing_);
    showing_ = false;
    // The owner is enabled before this window goes, so that it becomes the active window.
    ::EnableWindow(owner_, TRUE);
    if (window_ != nullptr) {
        ::ShowWindow(window_, SW_HIDE);
    }
}

void ChantsWindow::Reload() {
    auto catalogue = ReadCatalogue(game_);
    if (!catalogue) {
        ShowError(catalogue.error());
    }
    catalogue_ = std::move(catalogue).value_or(Catalogue{});
    rows_.clear();
    for (std::size_t i = 0; i < catalogue_.chants.size(); ++i) {
        const CatalogueChant& entry = catalogue_.chants[i];
        rows_.push_back(Row{i,
                            {std::string(KindName(entry.chant.kind)), entry.chant.id,
                             FilesText(entry), LengthText(entry), StateText(entry)},
                            entry.files.empty() || !entry.files.front().wav
                                ? -1.0
                                : entry.files.front().wav->Seconds()});
    }
    ShowRows();
}

bool ChantsWindow::RowComesFirst(const Row& a, const Row& b) const {
    switch (sortColumn_) {
        case kId:
            return IdComesFirst(a.texts[kId], b.texts[kId]);
        case kLength:
            return a.seconds < b.seconds;
        case kFile:
        case kState:
            return a.texts[static_cast<std::size_t>(sortColumn_)] <
                   b.texts[static_cast<std::size_t>(sortColumn_)];
        default:
            // By kind, the chants keep the catalogue's order: players, then teams, by ID.
            return a.chant < b.chant;
    }
}

void ChantsWindow::ShowRows() {
    std::vector<const Row*> shown;
    const std::wstring wanted = Lowered(WindowTextUtf8(Control(kChantFilterId)));
    for (const Row& row : rows_) {
        const bool matches =
            wanted.empty() || std::any_of(row.texts.begin(), row.texts.end(), [&](const auto& t) {
                return Lowered(t).find(wanted) != std::wstring::npos;
            });
        if (matches) {
            shown.push_back(&row);
        }
    }
    std::stable_sort(shown.begin(), shown.end(), [this](const Row* a, const Row* b) {
        return ascending_ ? RowComesFirst(*a, *b) : RowComesFirst(*b, *a);
    });

    const HWND list = Control(kChantListId);
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int index = static_cast<int>(i);
        for (int column = 0; column < kColumns; ++column) {
            std::wstring text = Wide(shown[i]->texts[static_cast<std::size_t>(column)]);
            LVITEMW item{};
            item.iItem = index;
            item.iSubItem = column;
            item.pszText = text.data();
            item.mask = LVIF_TEXT;
            if (column == 0) {
                item.mask |= LVIF_PARAM;
                item.lParam = static_cast<LPARAM>(shown[i]->chant);
                ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            } else {
                ::SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            }
        }
    }
    // The header shows the order with its arrow.
    const HWND header = ListView_GetHeader(list);
    for (int column = 0; column < kColumns; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == sortColumn_) {
            item.fmt |= ascending_ ? HDF_SORTUP : HDF_SORTDOWN;
        }
        ::SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item));
    }
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

void ChantsWindow::SortBy(int column) {
    // A second click on the same header turns the order round.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    ShowRows();
}

const CatalogueChant* ChantsWindow::SelectedChant() const {
    const HWND list = Control(kChantListId);
    const int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    if (selected < 0) {
        return nullptr;
    }
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = selected;
    ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const auto index = static_cast<std::size_t>(item.lParam);
    return index < catalogue_.chants.size() ? &catalogue_.chants[index] : nullptr;
}

void ChantsWindow::PlaySelected() {
    const CatalogueChant* chant = SelectedChant();
    if (chant == nullptr || chant->files.empty()) {
        return;
    }
    player_.Play(game_.SoundsFolder() + chant->files.front().name);
}

void ChantsWindow::RemoveSelected() {
    const CatalogueChant* chant = SelectedChant();
    if (chant == nullptr) {
        return;
    }
    const ChantRef which = chant->chant;
    if (!Confirm(window_, RemoveQuestion(which))) {
        return;
    }
    // The file may be the one playing.
    player_.Stop();
    if (const auto removed = RemoveChant(game_, which); !removed) {
        ShowError(removed.error());
    }
    Reload();
}

void ChantsWindow::Repair() {
    const bool dropMissing =
        ::SendMessageW(Control(kDropMissingId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (const auto repaired = RepairChants(game_, dropMissing); !repaired) {
        ShowError(repaired.error());
    }
    Reload();
}

void ChantsWindow::ShowError(const std::string& text) {
    messages_.Show(Message{std::nullopt, text, MessageIcon::Error, MessageModality::TaskModal,
                           kApplicationTitle});
    // Wine enables every window again when a box closes; the owner stays disabled meanwhile.
    if (showing_) {
        ::EnableWindow(owner_, FALSE);
    }
}

LRESULT ChantsWindow::OnNotify(const NMHDR& header) {
    if (header.idFrom != kChantListId) {
        return 0;
    }
    if (header.code == LVN_COLUMNCLICK) {
        SortBy(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
    } else if (header.code == NM_DBLCLK) {
        PlaySelected();
    }
    return 0;
}

LRESULT ChantsWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kChantFilterId:
                    if (HIWORD(wParam) == EN_CHANGE) {
                        ShowRows();
                    }
                    return 0;
                case kPlayChantId:
                    PlaySelected();
                    return 0;
                case kRemoveChantId:
                    RemoveSelected();
                    return 0;
                case kRepairChantsId:
                    Repair();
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
        case WM_SIZE:
            if (fonts_ != nullptr) {
                Layout();
            }
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = {Scale(360, dpi_), Scale(200, dpi_)};
            return 0;
        }
        case WM_CLOSE:
            showing_ = false;
            return 0;
        case WM_DESTROY:
            // The owner going takes this window with it.
            showing_ = false;
            window_ = nullptr;
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace stadivox::win32
