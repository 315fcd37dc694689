// Reads what a setup's windows show, and acts on them, for the setup tests: the texts of every
// visible control of the visible top-level windows whose title holds a given text, a click on a
// control by its id, a picture of a window.
//
//   window_text read OUTFILE TITLE               one line per window and control, UTF-8 (below)
//   window_text click TITLE ID                   clicks control ID of the enabled window; exit 1 if none has it
//   window_text capture TITLE BMPFILE            the enabled window's client area as it is on the screen,
//                                                a 24-bit BMP
//   window_text select TITLE ID INDEX            chooses item INDEX of the drop-down list ID, as a player does
//   window_text key TITLE VK                     presses the key VK (a number) where the enabled window's
//                                                keyboard focus is
//   window_text close TITLE                      the enabled window's close button
//   window_text focus TITLE ID                   moves the enabled window's keyboard focus to control ID,
//                                                as Tab does
//   window_text type TITLE ID TEXT               puts TEXT in the field ID, as a player typing it over
//                                                what it held would
//
// read writes, tab-separated, with \r, \n and \t in texts written as \r, \n and \t:
//   window  HANDLE  ENABLED(0|1)  CLASS  TITLE
//   control ID      CLASS         TEXT    RECT   ENABLED(0|1)   FOCUSED(0|1)   DRAWN   FITS(0|1)
//                                                     (the visible controls of the window above;
//                                                      a progress bar's TEXT is its position, a list
//                                                      view's its items, one a line; RECT is
//                                                      left,top,right,bottom on the screen; DRAWN
//                                                      is TEXT as the control draws it: a button,
//                                                      and a label without SS_NOPREFIX, draw "&&"
//                                                      as "&" and a lone "&" as no character; FITS
//                                                      is 0 for a label whose text needs more room
//                                                      than the label has, so that some of it is
//                                                      cut, or ends in "…")
//
// A modal message box disables its owner, so "the enabled window" is the box while one is shown.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// The common controls' declarations build on windows.h.
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "wide_text.h"

namespace {

struct Window {
    HWND handle;
    bool enabled;
    std::wstring className;
    std::wstring title;
};

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

// A list view's items, one a line. Its messages carry pointers into the process that owns it,
// so the item record and the text travel through memory borrowed there.
std::wstring ItemsOf(HWND list) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(list, &owner);
    HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, owner);
    if (process == nullptr)
        return L"";
    constexpr int kTextCapacity = 1024;
    const SIZE_T size = sizeof(LVITEMW) + kTextCapacity * sizeof(wchar_t);
    auto* remote = static_cast<unsigned char*>(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    std::wstring items;
    if (remote != nullptr) {
        const auto count = ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            LVITEMW item{};
            item.iSubItem = 0;
            item.cchTextMax = kTextCapacity;
            item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
            std::wstring text(kTextCapacity, L'\0');
            SIZE_T moved = 0;
            if (!::WriteProcessMemory(process, remote, &item, sizeof(item), &moved))
                break;
            const auto length =
                ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote));
            if (!::ReadProcessMemory(process, remote + sizeof(LVITEMW), text.data(), kTextCapacity * sizeof(wchar_t),
                                     &moved))
                break;
            text.resize(static_cast<size_t>(length));
            items += (i == 0 ? L"" : L"\n") + text;
        }
        ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    ::CloseHandle(process);
    return items;
}

std::wstring TextOf(HWND window) {
    if (ClassOf(window) == PROGRESS_CLASSW)
        return std::to_wstring(::SendMessageW(window, PBM_GETPOS, 0, 0));
    if (ClassOf(window) == WC_LISTVIEWW)
        return ItemsOf(window);
    // WM_GETTEXT rather than GetWindowTextW: the latter does not read other processes' controls.
    // The page may change its text between the length and the text: a buffer with room to spare
    // takes a longer text whole, and a read is kept only once a second one agrees with it.
    std::wstring previous;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
        const auto room = static_cast<size_t>(length) * 2 + 256;
        std::wstring text(room, L'\0');
        const auto copied = static_cast<size_t>(
            ::SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(room), reinterpret_cast<LPARAM>(text.data())));
        text.resize(copied);
        if (attempt > 0 && text == previous && copied + 1 < room)
            return text;
        previous = std::move(text);
    }
    return previous;
}

// What a control draws of its text: a button, and a static control without SS_NOPREFIX, take
// "&&" for "&" and a lone "&" for the underline beneath the next letter.
std::wstring DrawnTextOf(HWND control, const std::wstring& text) {
    const std::wstring kind = ClassOf(control);
    const auto style = static_cast<unsigned long>(::GetWindowLongW(control, GWL_STYLE));
    const bool prefixed = kind == L"Button" || (kind == L"Static" && (style & SS_NOPREFIX) == 0);
    if (!prefixed)
        return text;
    std::wstring drawn;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&') {
            drawn += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == L'&') {
            drawn += L'&';
            ++i;
        }
    }
    return drawn;
}

// The font of the labels these windows draw: a dialog's "MS Shell Dlg 2" of 8 points at the screen's
// scale. Another process's own font handle means nothing in this one, so the probe makes its own;
// a label in a larger or bold font needs more room than this one measures, never less.
HFONT DialogFont() {
    static const HFONT font = [] {
        const HDC screen = ::GetDC(nullptr);
        const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen != nullptr)
            ::ReleaseDC(nullptr, screen);
        LOGFONTW wanted{};
        wanted.lfHeight = -::MulDiv(8, dpi, 72);
        wanted.lfWeight = FW_NORMAL;
        wanted.lfCharSet = DEFAULT_CHARSET;
        std::wcscpy(wanted.lfFaceName, L"MS Shell Dlg 2");
        return ::CreateFontIndirectW(&wanted);
    }();
    return font;
}

// Whether a label's text, as it draws it (the dialog font, its width, its wrapping or its single
// line), takes no more room than the label has: a text that needs more is cut at the label's edge,
// or shortened with "…". Other controls count as fitting.
bool FitsItsPlace(HWND control, const std::wstring& text) {
    if (ClassOf(control) != L"Static" || text.empty())
        return true;
    const auto style = static_cast<unsigned long>(::GetWindowLongW(control, GWL_STYLE));
    const unsigned long kind = style & SS_TYPEMASK;
    if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_LEFTNOWORDWRAP &&
        kind != SS_SIMPLE)
        return true;  // a picture, a frame, an owner-drawn label
    RECT client{};
    ::GetClientRect(control, &client);
    const bool oneLine = kind == SS_LEFTNOWORDWRAP || kind == SS_SIMPLE || (style & SS_ELLIPSISMASK) != 0;
    UINT format = DT_CALCRECT | DT_EXPANDTABS | (oneLine ? DT_SINGLELINE : DT_WORDBREAK);
    if ((style & SS_NOPREFIX) != 0)
        format |= DT_NOPREFIX;
    RECT needed{0, 0, client.right, 0};
    const HDC context = ::CreateCompatibleDC(nullptr);
    if (context == nullptr)
        return true;
    const HGDIOBJ font = ::SelectObject(context, DialogFont());
    ::DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed, format);
    ::SelectObject(context, font);
    ::DeleteDC(context);
    return needed.bottom <= client.bottom && needed.right <= client.right;
}

std::vector<Window> WindowsTitled(const std::wstring& part) {
    struct Search {
        const std::wstring* part;
        std::vector<Window> found;
    } search{&part, {}};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            if (!::IsWindowVisible(window))
                return TRUE;
            const std::wstring title = TextOf(window);
            if (title.find(*s.part) != std::wstring::npos)
                s.found.push_back({window, ::IsWindowEnabled(window) != FALSE, ClassOf(window), title});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND EnabledWindowTitled(const std::wstring& part) {
    for (const Window& window : WindowsTitled(part))
        if (window.enabled)
            return window.handle;
    return nullptr;
}

std::vector<HWND> VisibleControlsOf(HWND window) {
    std::vector<HWND> controls;
    ::EnumChildWindows(
        window,
        [](HWND control, LPARAM context) -> BOOL {
            // A control counts only when it and every parent up to the window are visible.
            if (::IsWindowVisible(control))
                reinterpret_cast<std::vector<HWND>*>(context)->push_back(control);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

std::string Escaped(const std::wstring& text) {
    std::string out;
    for (char c : Utf8Of(text)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

int Read(const wchar_t* outFile, const std::wstring& title) {
    std::string report;
    for (const Window& window : WindowsTitled(title)) {
        GUITHREADINFO thread{};
        thread.cbSize = sizeof(thread);
        const HWND focus = ::GetGUIThreadInfo(::GetWindowThreadProcessId(window.handle, nullptr), &thread)
                               ? thread.hwndFocus
                               : nullptr;
        // Where its client area, which a capture takes, lies on the screen.
        POINT origin{0, 0};
        ::ClientToScreen(window.handle, &origin);
        report += "window\t" + std::to_string(reinterpret_cast<uintptr_t>(window.handle)) + "\t" +
                  (window.enabled ? "1" : "0") + "\t" + Escaped(window.className) + "\t" + Escaped(window.title) +
                  "\t" + std::to_string(origin.x) + "," + std::to_string(origin.y) + "\n";
        for (HWND control : VisibleControlsOf(window.handle)) {
            RECT place{};
            ::GetWindowRect(control, &place);
            const std::wstring text = TextOf(control);
            report += "control\t" + std::to_string(::GetDlgCtrlID(control)) + "\t" + Escaped(ClassOf(control)) + "\t" +
                      Escaped(text) + "\t" + std::to_string(place.left) + "," + std::to_string(place.top) + "," +
                      std::to_string(place.right) + "," + std::to_string(place.bottom) + "\t" +
                      (::IsWindowEnabled(control) ? "1" : "0") + "\t" + (control == focus ? "1" : "0") + "\t" +
                      Escaped(DrawnTextOf(control, text)) + "\t" + (FitsItsPlace(control, text) ? "1" : "0") + "\n";
        }
    }
    FILE* file = _wfopen(outFile, L"wb");
    if (file == nullptr)
        return 2;
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
    return 0;
}

int Click(const std::wstring& title, int id) {
    // Every enabled window of that title, the first that has the control: a box's owner is disabled
    // only a moment after the box appears under Wine, and may come first meanwhile.
    for (const Window& window : WindowsTitled(title)) {
        if (!window.enabled)
            continue;
        for (HWND control : VisibleControlsOf(window.handle)) {
            if (::GetDlgCtrlID(control) != id || !::IsWindowEnabled(control))
                continue;
            // As a click does: the button tells its parent. Posted, so a box the click opens cannot block us.
            ::PostMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(control));
            return 0;
        }
    }
    return 1;
}

HWND EnabledControl(const std::wstring& title, int id) {
    const HWND window = EnabledWindowTitled(title);
    if (window == nullptr)
        return nullptr;
    for (HWND control : VisibleControlsOf(window))
        if (::GetDlgCtrlID(control) == id && ::IsWindowEnabled(control))
            return control;
    return nullptr;
}

int Select(const std::wstring& title, int id, int index) {
    const HWND list = EnabledControl(title, id);
    if (list == nullptr || ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0) != index)
        return 1;
    // As a choice with the mouse or the keys does: the list tells its parent.
    ::PostMessageW(::GetParent(list), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return 0;
}

int Key(const std::wstring& title, int key) {
    const HWND window = EnabledWindowTitled(title);
    if (window == nullptr)
        return 1;
    GUITHREADINFO thread{};
    thread.cbSize = sizeof(thread);
    const DWORD id = ::GetWindowThreadProcessId(window, nullptr);
    const HWND target = ::GetGUIThreadInfo(id, &thread) && thread.hwndFocus != nullptr ? thread.hwndFocus : window;
    // Through the window's message loop, where the dialog manager turns Esc and Enter into commands.
    ::PostMessageW(target, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    ::PostMessageW(target, WM_KEYUP, static_cast<WPARAM>(key), static_cast<LPARAM>(0xC0000001U));
    return 0;
}

int Focus(const std::wstring& title, int id) {
    const HWND control = EnabledControl(title, id);
    if (control == nullptr)
        return 1;
    // The dialog moves its own focus, in its own thread, as it does for Tab.
    ::PostMessageW(::GetParent(control), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    return 0;
}

int Type(const std::wstring& title, int id, const wchar_t* text) {
    const HWND field = EnabledControl(title, id);
    // An edit control tells its parent of the change (EN_CHANGE), as it does when typed in.
    if (field == nullptr || !::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)))
        return 1;
    return 0;
}

int Close(const std::wstring& title) {
    const HWND window = EnabledWindowTitled(title);
    if (window == nullptr)
        return 1;
    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

int Capture(const std::wstring& title, const wchar_t* bmpFile) {
    const HWND window = EnabledWindowTitled(title);
    // The client area: without a window manager nobody draws the frame around it.
    RECT area{};
    if (window == nullptr || !::GetClientRect(window, &area))
        return 1;
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as a BMP file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP picture = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = ::SelectObject(memory, picture);
    ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    ::GdiFlush();
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD size = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    header.bfSize = header.bfOffBits + size;
    int code = 2;
    if (FILE* file = _wfopen(bmpFile, L"wb")) {
        std::fwrite(&header, sizeof(header), 1, file);
        std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file);
        std::fwrite(bits, 1, size, file);
        std::fclose(file);
        code = 0;
    }
    ::SelectObject(memory, previous);
    ::DeleteObject(picture);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring verb = argc > 1 ? argv[1] : L"";
    if (verb == L"read" && argc == 4)
        return Read(argv[2], argv[3]);
    if (verb == L"click" && argc == 4)
        return Click(argv[2], static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    if (verb == L"capture" && argc == 4)
        return Capture(argv[2], argv[3]);
    if (verb == L"select" && argc == 5)
        return Select(argv[2], static_cast<int>(std::wcstol(argv[3], nullptr, 10)),
                      static_cast<int>(std::wcstol(argv[4], nullptr, 10)));
    if (verb == L"key" && argc == 4)
        return Key(argv[2], static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    if (verb == L"type" && argc == 5)
        return Type(argv[2], static_cast<int>(std::wcstol(argv[3], nullptr, 10)), argv[4]);
    if (verb == L"focus" && argc == 4)
        return Focus(argv[2], static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    if (verb == L"close" && argc == 3)
        return Close(argv[2]);
    return 100;
}
