/*
 * Draws a recording's waveform, keeps the part chosen with the mouse in step with four time
 * fields, and hands the resulting shape over for playing or installing. The constructor starts a
 * thread that reads the sound, leaves it under a mutex and posts a message; the window's own
 * thread then takes it, fills in the end and enables the controls. From then on the fields hold
 * the shape: a choice with the mouse writes them, and the view is redrawn from what they say.
 * Listen and Install read them afresh, so both work on what is on the screen.
 */
#include "win32/chant_shaping_window.h"

#include <windowsx.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "win32/controls.h"
#include "win32/dpi.h"
#include "win32/layout.h"
#include "win32/message_loop.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {
namespace {

// Sent by the decoding thread once the sound has been read.
constexpr UINT kSoundReadMessage = WM_APP + 1;

// Milliseconds are as fine as a person chooses a cut; the cut itself is to the sample.
std::string SecondsText(double seconds) {
    // The C locale decides whether this prints a point or a comma; TypedSeconds reads both.
    // 12.3456 becomes "12.346".
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// A time as typed, with a point or a comma; anything else is no time at all.
double TypedSeconds(std::string text) {
    // std::from_chars knows the point alone, whatever the locale, so "1,5" has to become "1.5"
    // first. The text is a copy, so the caller's stays as it was.
    std::replace(text.begin(), text.end(), ',', '.');
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // Empty or all spaces: `last` is npos as well, and no range can be built from the two.
    if (first == std::string::npos) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double seconds = 0;
    const char* end = text.data() + last + 1;
    const auto [stop, error] = std::from_chars(text.data() + first, end, seconds);
    // The number must reach the last character that is not a space: "1.5s" stops at the "s" and
    // gives NaN. The range is not checked here, so "-1" comes back as -1.
    return error == std::errc() && stop == end ? seconds : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// The selection's callback and the window both hold `this`, so the object must stay at its address
// while they live; that is why it cannot be copied.
WaveformView::WaveformView(HWND parent, int id)
    : selection_([this](double start, double end) {
          // The owner sets onPartChosen after construction, and calling an empty std::function
          // throws.
          if (onPartChosen) {
              onPartChosen(start, end);
          }
      }) {
    RegisterWindowClass(kClassName, RoutedWindowProcedure<WaveformView>,
                        ::GetSysColorBrush(COLOR_WINDOW));
    // Created with no size; the parent's Layout gives it one. For a child window the menu argument
    // carries the control's ID.
    window_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0,
                                0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), this);
}

// Paint shows the text while the selection has no columns, so setting it after a sound changes
// nothing on the screen.
void WaveformView::SetText(std::wstring text) {
    text_ = std::move(text);
    ::InvalidateRect(window_, nullptr, TRUE);
}

// The columns are made for a width in pixels, so the current one goes along with the sound;
// WM_SIZE passes on later ones.
void WaveformView::SetSound(std::shared_ptr<const audio::SoundOutline> sound) {
    selection_.SetSound(std::move(sound), ClientWidth());
    ::InvalidateRect(window_, nullptr, TRUE);
}

void WaveformView::SetShape(double start, double end, double fadeIn, double fadeOut) {
    selection_.SetShape(start, end, fadeIn, fadeOut);
    ::InvalidateRect(window_, nullptr, TRUE);
}

// The rectangle starts zeroed, so the width is 0 if the window is already gone.
int WaveformView::ClientWidth() const {
    RECT client{};
    ::GetClientRect(window_, &client);
    return static_cast<int>(client.right);
}

void WaveformView::Paint(HDC dc) {
    RECT client{};
    ::GetClientRect(window_, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
    const std::vector<audio::WaveformColumn>& columns = selection_.columns();
    if (columns.empty()) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SelectObject(
            dc, reinterpret_cast<HFONT>(::SendMessageW(::GetParent(window_), WM_GETFONT, 0, 0)));
        ::DrawTextW(dc, text_.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    const int height = client.bottom;
    const double middle = height / 2.0;
    // Leaves a pixel free above and below. In a height of 202 the middle is 101 and 32768 spans
    // 100 pixels: a high of 32767 starts at row 1, a low of -32768 ends at row 201.
    const double scale = (height / 2.0 - 1) / 32768.0;
    // The part kept, shaded; what is cut away stays on the plain background.
    const int left = static_cast<int>(std::lround(selection_.XOf(selection_.start())));
    const int right = static_cast<int>(std::lround(selection_.XOf(selection_.end())));
    // At least one pixel wide, so a part with equal start and end can still be seen.
    const RECT kept{left, 0, std::max(right, left + 1), height};
    const HBRUSH shade = ::CreateSolidBrush(RGB(204, 224, 255));
    ::FillRect(dc, &kept, shade);
    ::DeleteObject(shade);
    // The pen found here goes back before the envelope pen is deleted, since GDI does not delete a
    // pen that is still selected.
    const HGDIOBJ before = ::SelectObject(dc, ::GetStockObject(DC_PEN));
    ::SetDCPenColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    // One vertical line for each pixel column. LineTo leaves out its end point, so the 1 added
    // there draws the low row too, and a column whose high equals its low still shows a dot.
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const auto column = static_cast<int>(x);
        ::MoveToEx(dc, column, static_cast<int>(std::lround(middle - columns[x].high * scale)),
                   nullptr);
        ::LineTo(dc, column, static_cast<int>(std::lround(middle - columns[x].low * scale)) + 1);
    }
    // The fades as the loudness they leave: from silence at the start up to full, and down to
    // silence at the end.
    const HPEN envelope = ::CreatePen(PS_SOLID, 2, RGB(0, 90, 200));
    ::SelectObject(dc, envelope);
    // For a part from 2 to 10 seconds with fades of 1 and 2, the corners lie at 2, 3, 8 and 10
    // seconds. A fade of 0 puts two corners in the same column, which makes that edge vertical.
    const POINT points[] = {
        {left, height - 1},
        {static_cast<int>(std::lround(selection_.XOf(selection_.start() + selection_.fadeIn()))),
         0},
        {static_cast<int>(std::lround(selection_.XOf(selection_.end() - selection_.fadeOut()))), 0},
        {right, height - 1}};
    ::Polyline(dc, points, 4);
    ::SelectObject(dc, before);
    ::DeleteObject(envelope);
}

LRESULT WaveformView::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // BeginPaint also marks the area as painted; without it Windows would go on sending
        // WM_PAINT.
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            const HDC dc = ::BeginPaint(window, &paint);
            Paint(dc);
            ::EndPaint(window, &paint);
            return 0;
        }
        // Paint fills the whole client area itself, so erasing it first would just flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            selection_.SetWidth(ClientWidth());
            ::InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_LBUTTONDOWN:
            // The capture keeps moves and the release coming when the mouse leaves the view.
            // Positions left of it are then negative, and GET_X_LPARAM keeps their sign where
            // LOWORD would turn -5 into 65531.
            if (selection_.Press(GET_X_LPARAM(lParam))) {
                ::SetCapture(window);
            }
            return 0;
        case WM_MOUSEMOVE:
            if ((wParam & MK_LBUTTON) != 0) {
                selection_.Drag(GET_X_LPARAM(lParam));
            }
            return 0;
        case WM_LBUTTONUP:
            // Release has to come before ReleaseCapture: giving up the capture sends
            // WM_CAPTURECHANGED at once, and its Cancel would otherwise meet a choice still under
            // way.
            if (selection_.Choosing()) {
                selection_.Release(GET_X_LPARAM(lParam));
                ::ReleaseCapture();
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Reached as well when another window takes the capture in the middle of a drag; the
            // button's release may then never arrive here.
            selection_.Cancel();
            return 0;
        case WM_NCDESTROY:
            window_ = nullptr;
            return ::DefWindowProcW(window, message, wParam, lParam);
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

// listening_ takes the member source_, not the parameter, which has been moved from by then; this
// relies on source_ being declared before it. texts_ is declared after it, so there the parameter
// is passed.
ChantShapingWindow::ChantShapingWindow(HWND owner, std::string source, audio::PreviewPlayer& player,
                                       const LanguageTexts& texts)
    : ModalWindow(owner, {440, 240}),
      source_(std::move(source)),
      listening_(
          source_, player, texts, [this](const std::string& reason) { ShowReason(reason); },
          [this](const std::function<void()>& work) {
              // A quit request met meanwhile is posted again once the cut is made.
              if (const auto quit = RunAsideServingMessages(window_, work)) {
                  ::PostQuitMessage(*quit);
              }
          }),
      texts_(texts) {
    // Each step needs the one before: the controls need the window and its dpi_, and Layout places
    // controls that must exist.
    Create(this, kClassName, ShapingCaption(texts_, source_), shaping_layout::kClientWidth,
           shaping_layout::kClientHeight);
    CreateControls();
    Layout();

    // A long recording takes a while to decode: the window answers meanwhile.
    reading_ = std::jthread([this, window = window_, path = source_] {
        // The handle and the path are captured as copies; through `this` the thread reaches just
        // the mutex and read_. The reading is done outside the lock, and the message is posted
        // after the result is stored, so that ShowSound finds it.
        auto sound = audio::ReadSoundOutline(path);
        {
            const std::lock_guard lock(readMutex_);
            read_ = std::move(sound);
        }
        ::PostMessageW(window, kSoundReadMessage, 0, 0);
    });
}

ChantShapingWindow::~ChantShapingWindow() {
    // The thread takes no stop token, so closing the window during a long read waits here until
    // the read is done.
    if (reading_.joinable()) {
        reading_.join();
    }
    listening_.Stop();
    // Destroyed here rather than left to the base, while the members that HandleMessage uses are
    // still alive.
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
}

void ChantShapingWindow::CreateControls() {
    fonts_ = std::make_unique<WindowFonts>(dpi_);
    waveform_ = std::make_unique<WaveformView>(window_, kWaveformId);
    waveform_->SetText(Wide(texts_[TextKey::ShapeReading]));
    // Changing an edit's text sends EN_CHANGE before the call returns. Without filling_, going
    // from 0-10 to 12-15 would first draw a part from 12 to 10. ShowShape then runs once, with
    // both times in place.
    waveform_->onPartChosen = [this](double start, double end) {
        filling_ = true;
        SetField(kShapeStartId, start);
        SetField(kShapeEndId, end);
        filling_ = false;
        ShowShape();
    };
    const std::pair<TextKey, int> fields[] = {{TextKey::ShapeStart, kShapeStartId},
                                              {TextKey::ShapeEnd, kShapeEndId},
                                              {TextKey::ShapeFadeIn, kShapeFadeInId},
                                              {TextKey::ShapeFadeOut, kShapeFadeOutId}};
    for (const auto& [caption, id] : fields) {
        // The label's ID is worked out from its field's, so the label IDs must run in the same
        // order as the field IDs.
        MakeControl(window_, L"STATIC", texts_[caption], SS_RIGHT | SS_CENTERIMAGE,
                    id - kShapeStartId + kShapeStartLabelId);
        MakeControl(window_, L"EDIT", "0.000", WS_TABSTOP | ES_AUTOHSCROLL | WS_DISABLED, id,
                    WS_EX_CLIENTEDGE);
    }
    MakeControl(window_, L"STATIC", "", SS_LEFT, kShapeReasonId);
    MakeControl(window_, L"BUTTON", texts_[TextKey::ListenButton],
                WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, kListenButtonId);
    MakeControl(window_, L"BUTTON", texts_[TextKey::ShapeInstall],
                WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, kShapeInstallId);
    // Enabled from the start, unlike the other two buttons, so the window can be left while the
    // sound is being read or after that failed.
    MakeControl(window_, L"BUTTON", texts_[TextKey::ShapeCancel], WS_TABSTOP | BS_PUSHBUTTON,
                kShapeCancelId);
    // Walks the IDs as one unbroken run; a control whose ID lies outside it would keep the system
    // font.
    for (int id = kWaveformId; id <= kShapeFadeOutLabelId; ++id) {
        SetFont(Control(id), fonts_->regular());
    }
}

void ChantShapingWindow::Layout() {
    using namespace shaping_layout;
    RECT client{};
    ::GetClientRect(window_, &client);
    const int margin = Scale(kMargin, dpi_);
    const int spacing = Scale(kSpacing, dpi_);
    const int row = Scale(kRowHeight, dpi_);
    const int label = Scale(kLabelWidth, dpi_);
    const int field = Scale(kFieldWidth, dpi_);
    const int button = Scale(kButtonWidth, dpi_);
    // Rows are stacked upwards from the bottom edge, so the height gained by enlarging the window
    // goes to the waveform.
    const int buttonsTop = client.bottom - margin - row;
    const int reasonTop = buttonsTop - spacing - row;
    const int secondRow = reasonTop - spacing - row;
    const int firstRow = secondRow - spacing - row;
    Place(waveform_->hwnd(), margin, margin, client.right - 2 * margin,
          firstRow - spacing - margin);
    // Start and end in the left column, the fades in the right.
    const int columns[] = {margin, margin + label + field + 3 * spacing};
    const int ids[] = {kShapeStartId, kShapeEndId, kShapeFadeInId, kShapeFadeOutId};
    for (int i = 0; i < 4; ++i) {
        // i / 2 picks the column and i % 2 the row: start (0) and end (1) stand one above the
        // other on the left, the fades (2 and 3) on the right.
        const int left = columns[i / 2];
        const int top = i % 2 == 0 ? firstRow : secondRow;
        Place(Control(ids[i] - kShapeStartId + kShapeStartLabelId), left, top, label, row);
        Place(Control(ids[i]), left + label + spacing, top, field, row);
    }
    Place(Control(kShapeReasonId), margin, reasonTop, client.right - 2 * margin, row);
    Place(Control(kListenButtonId), margin, buttonsTop, button, row);
    Place(Control(kShapeCancelId), client.right - margin - button, buttonsTop, button, row);
    Place(Control(kShapeInstallId), client.right - margin - 2 * button - spacing, buttonsTop,
          button, row);
}

std::optional<audio::ShapedSource> ChantShapingWindow::ShowModal() {
    RunModal(Control(kShapeCancelId));
    // However the window was closed, playback ends before the shaped file changes hands.
    listening_.Stop();
    return listening_.TakeShaped();
}

void ChantShapingWindow::ShowSound() {
    std::optional<std::expected<audio::SoundOutline, std::string>> read;
    {
        // Held just for the move. A moved-from optional still counts as holding a value, so this
        // relies on the message being posted once for each window.
        const std::lock_guard lock(readMutex_);
        read = std::move(read_);
    }
    if (!read) {
        return;
    }
    // The fields, Listen and Install stay disabled and ready_ stays false; the reason is shown and
    // Cancel is what remains.
    if (!*read) {
        waveform_->SetText({});
        ShowReason(read->error());
        return;
    }
    // The length, rate and frame count are read before the outline is moved into the view, since
    // nothing can be relied on in it afterwards.
    const double length = audio::SoundLength(**read);
    listening_.KnowSound((*read)->rate(), (*read)->Frames());
    waveform_->SetSound(std::make_shared<const audio::SoundOutline>(std::move(**read)));
    filling_ = true;
    // The start field still holds "0.000", so the first part is the whole sound.
    SetField(kShapeEndId, length);
    filling_ = false;
    for (const int id : {kShapeStartId, kShapeEndId, kShapeFadeInId, kShapeFadeOutId,
                         kListenButtonId, kShapeInstallId}) {
        ::EnableWindow(Control(id), TRUE);
    }
    ready_ = true;
    // The changes made above were not read back, so the view gets its first shape here.
    ShowShape();
}

// Start and end are optionals that are filled here even when the text is no number (with NaN),
// which is why ShowShape may dereference them unchecked.
audio::ChantShape ChantShapingWindow::Shape() const {
    audio::ChantShape shape;
    shape.start = TypedSeconds(WindowTextUtf8(Control(kShapeStartId)));
    shape.end = TypedSeconds(WindowTextUtf8(Control(kShapeEndId)));
    shape.fadeIn = TypedSeconds(WindowTextUtf8(Control(kShapeFadeInId)));
    shape.fadeOut = TypedSeconds(WindowTextUtf8(Control(kShapeFadeOutId)));
    return shape;
}

// Sends EN_CHANGE before it returns, so callers set filling_ around it.
void ChantShapingWindow::SetField(int id, double seconds) {
    SetWindowTextUtf8(Control(id), SecondsText(seconds));
}

void ChantShapingWindow::ShowShape() {
    const audio::ChantShape shape = Shape();
    // A field being typed keeps the drawing where it was until it holds a time.
    const auto shown = [](double typed, double was) { return std::isnan(typed) ? was : typed; };
    // Emptying a start field that held 2.000 leaves the drawing at 2 seconds; an unreadable fade
    // is drawn as none.
    waveform_->SetShape(shown(*shape.start, waveform_->start()),
                        shown(*shape.end, waveform_->end()), shown(shape.fadeIn, 0),
                        shown(shape.fadeOut, 0));
    // A reason given for the earlier shape no longer applies to this one.
    ShowReason({});
}

void ChantShapingWindow::ShowReason(const std::string& reason) {
    SetWindowTextUtf8(Control(kShapeReasonId), reason);
}

LRESULT ChantShapingWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kShapeStartId:
                case kShapeEndId:
                case kShapeFadeInId:
                case kShapeFadeOutId:
                    // Ignored until the sound is there, and while the code itself is writing the
                    // fields.
                    if (HIWORD(wParam) == EN_CHANGE && ready_ && !filling_) {
                        ShowShape();
                    }
                    return 0;
                case kListenButtonId:
                    listening_.Listen(Shape());
                    return 0;
                case kShapeInstallId:
                    // When nothing could be made the window stays open, so the times can be
                    // changed and tried again.
                    if (listening_.Install(Shape())) {
                        showing_ = false;
                    }
                    return 0;
                case kShapeCancelId:
                case IDCANCEL:
                    // The button, or Escape.
                    showing_ = false;
                    return 0;
                default:
                    return 0;
            }
        case kSoundReadMessage:
            ShowSound();
            return 0;
        case WM_CTLCOLORSTATIC:
            // Labels and disabled edits send this message too, so the control is compared. The
            // brush returned belongs to the system and must not be deleted.
            if (reinterpret_cast<HWND>(lParam) == Control(kShapeReasonId)) {
                const auto dc = reinterpret_cast<HDC>(wParam);
                ::SetTextColor(dc, RGB(160, 0, 0));
                ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
                return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
            }
            return ::DefWindowProcW(window, message, wParam, lParam);
        default:
            return HandleFrameMessage(window, message, wParam, lParam);
    }
}

}  // namespace stadivox::win32
