#include "win32/window_fonts.h"

#include <initializer_list>

#include "win32/dpi.h"

namespace stadivox::win32 {
namespace {

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM found) {
    if ((type & TRUETYPE_FONTTYPE) != 0) {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
    }
    return 1;
}

// A TrueType family (it scales to any DPI) that has Cyrillic letters.
bool HasFamily(const wchar_t* family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = RUSSIAN_CHARSET;
    lstrcpynW(wanted.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    const HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

// "Microsoft Sans Serif" has the metrics of the bitmap "MS Sans Serif", Cyrillic letters, and
// scales to any DPI; Windows has had it since 2000. Wine has the bitmap font without Cyrillic
// letters, and Tahoma.
const wchar_t* WindowFamily() {
    static const wchar_t* const family = [] {
        for (const wchar_t* candidate : {L"Microsoft Sans Serif", L"MS Sans Serif", L"Tahoma"}) {
            if (HasFamily(candidate)) {
                return candidate;
            }
        }
        return L"MS Shell Dlg";
    }();
    return family;
}

HFONT MakeFont(int pixelHeight, int weight, UINT dpi) {
    // A negative height asks for the characters' height, without the internal leading.
    return ::CreateFontW(-Scale(pixelHeight, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_SWISS, WindowFamily());
}

}  // namespace

WindowFonts::WindowFonts(UINT dpi)
    : regular_(MakeFont(11, FW_NORMAL, dpi)),
      bold_(MakeFont(11, FW_BOLD, dpi)),
      idLabel_(MakeFont(16, FW_BOLD, dpi)) {}

WindowFonts::~WindowFonts() {
    for (const HFONT font : {regular_, bold_, idLabel_}) {
        ::DeleteObject(font);
    }
}

void SetFont(HWND control, HFONT font) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

}  // namespace stadivox::win32
