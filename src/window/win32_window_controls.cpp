// Small things the settings window's controls need: access keys, Windows' line ends, a group box's
// colours, and the support line.
#include "window/win32_window_parts.h"

#include "host/win32_host_internal.h"
#include "velmora_version.h"
#include "window/support_report.h"
#include "window/window_words.h"

namespace velmora::window {

// The text with "&" before the first `key`: that letter becomes the control's access key.
std::wstring WithAccessKey(std::wstring text, wchar_t key) {
    const auto at = text.find(key);
    return at == std::wstring::npos ? text : text.insert(at, 1, L'&');
}

std::wstring WithWindowsLineEnds(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (const wchar_t c : text) {
        if (c == L'\n') {
            out.push_back(L'\r');
        }
        out.push_back(c);
    }
    return out;
}

// A themed group box draws its title in the theme's own colour over the dialog's background, which
// a high-contrast scheme gives the same colour (black on black). Drawn the classic way, the title
// takes the system's text colour as every other label does. uxtheme is Windows' own, loaded only
// here and kept for the window's life: the window imports nothing more for it.
void DrawInSystemColours(HWND control) {
    using SetThemeFunction = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    // From the system folder only, as every DLL the programs load at run time: never a uxtheme.dll
    // laid in the game's folder.
    const auto setTheme = LoadSystemFunction<SetThemeFunction>(L"uxtheme.dll", "SetWindowTheme");
    if (setTheme != nullptr) {
        static_cast<void>(setTheme(control, L" ", L" "));
    }
}

// "Envía este archivo a <address>", where the game names an address for its support; else nothing.
std::wstring SendReportToText() {
    return velmora::SendReportToText(L"" VELMORA_SUPPORT_URL);
}

}  // namespace velmora::window
