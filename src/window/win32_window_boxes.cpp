// The settings window's boxes: task dialogs owned by the window, in its own words, their buttons
// widened where a label wants it.
#include "window/win32_window_parts.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <vector>

#include "host/box_caption.h"
#include "host/decimal_text.h"
#include "settings_window_ids.h"
#include "window/settings_window_model.h"
#include "window/window_words.h"

namespace velmora::window {
namespace {

// A box's button: where it is, in the box's client coordinates, and how wide its label wants it.
struct BoxButton {
    HWND handle;
    RECT place;
    LONG wanted;
};

// How wide a button's label wants the button: the label in the button's own font, and half a line
// on each side, so that no letter touches the frame.
LONG WantedWidth(HWND button) {
    wchar_t label[128] = {};
    const int length = ::GetWindowTextW(button, label, 128);
    const HDC dc = ::GetDC(button);
    if (dc == nullptr) {
        return 0;
    }
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0));
    const HGDIOBJ before = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    RECT needed{0, 0, 0, 0};
    const int height = ::DrawTextW(dc, label, length, &needed, DT_CALCRECT | DT_SINGLELINE);
    if (before != nullptr) {
        ::SelectObject(dc, before);
    }
    ::ReleaseDC(button, dc);
    return (needed.right - needed.left) + height;
}

// Some task dialogs (Wine's) size a custom button to its label with hardly a pixel to spare, which
// cuts a label drawn a little wider at another scale. Each row of buttons is widened where a label
// wants it, the row still ending where it ended, and the box grows when the row would not fit.
// A task dialog whose buttons are no windows of their own, or fit already, is left as it is.
void FitButtonLabels(HWND box, const std::vector<int>& ids) {
    std::vector<BoxButton> buttons;
    for (const int id : ids) {
        const HWND button = ::GetDlgItem(box, id);
        if (button == nullptr) {
            continue;
        }
        RECT place{};
        ::GetWindowRect(button, &place);
        ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
        buttons.push_back({button, place, WantedWidth(button)});
    }
    if (buttons.empty()) {
        return;
    }
    // One row: the buttons are laid out left to right at one height.
    const LONG leftMost = buttons.front().place.left;
    LONG right = buttons.back().place.right;
    LONG left = right;
    for (std::size_t i = buttons.size(); i-- > 0;) {
        const LONG width = std::max(buttons[i].place.right - buttons[i].place.left, buttons[i].wanted);
        const LONG gap = i + 1 < buttons.size() ? buttons[i + 1].place.left - buttons[i].place.right : 0;
        left -= gap + width;
    }
    LONG grow = 0;
    RECT client{};
    ::GetClientRect(box, &client);
    const LONG margin = std::min(leftMost, client.right - right);
    if (left < margin) {
        grow = margin - left;
        RECT frame{};
        ::GetWindowRect(box, &frame);
        ::SetWindowPos(box, nullptr, 0, 0, frame.right - frame.left + grow, frame.bottom - frame.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    right += grow;
    for (std::size_t i = buttons.size(); i-- > 0;) {
        const LONG width = std::max(buttons[i].place.right - buttons[i].place.left, buttons[i].wanted);
        ::SetWindowPos(buttons[i].handle, nullptr, right - width, buttons[i].place.top, width,
                       buttons[i].place.bottom - buttons[i].place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        if (i > 0) {
            right -= width + (buttons[i].place.left - buttons[i - 1].place.right);
        }
    }
}

HRESULT CALLBACK BoxEvent(HWND box, UINT notification, WPARAM, LPARAM, LONG_PTR context) {
    if (notification == TDN_CREATED) {
        FitButtonLabels(box, *reinterpret_cast<const std::vector<int>*>(context));
    }
    return S_OK;
}

// One box owned by the window, in the window's words only: no button of the system's own
// language. The button pressed; IDCANCEL when it was closed or could not be shown.
int ShowBox(HostServices& host, HWND owner, const wchar_t* title, const std::wstring& text, PCWSTR icon,
            const TASKDIALOG_BUTTON* buttons, UINT count, int defaultButton) {
    const std::wstring caption = BoxCaption(host, title);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = caption.c_str();
    config.pszMainIcon = icon;
    config.pszContent = text.c_str();
    config.cButtons = count;
    config.pButtons = buttons;
    config.nDefaultButton = defaultButton;
    std::vector<int> ids;
    for (UINT i = 0; i < count; ++i) {
        ids.push_back(buttons[i].nButtonID);
    }
    config.pfCallback = &BoxEvent;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&ids);
    int pressed = IDCANCEL;
    // The task dialog comes with the common controls this program is linked to, so it is always
    // there; a box it cannot show (no memory) answers as a closed one: nothing is done.
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        return IDCANCEL;
    }
    return pressed;
}

}  // namespace

// A question with buttons of its own words, the last one the way back (Cancelar): the index of
// the one pressed. Closing the box is the last one too.
int ChooseInBox(HostServices& host, HWND owner, const wchar_t* title, const std::wstring& text,
                const std::array<const wchar_t*, 3>& choices, int defaultChoice) {
    const std::array<int, 3> ids{IDC_CHOICE_FIRST, IDC_CHOICE_SECOND, IDC_CHOICE_CANCEL};
    const auto labels = WithAccessKeys({choices[0], choices[1], choices[2]});
    const std::array<TASKDIALOG_BUTTON, 3> buttons{TASKDIALOG_BUTTON{ids[0], labels[0].c_str()},
                                                   TASKDIALOG_BUTTON{ids[1], labels[1].c_str()},
                                                   TASKDIALOG_BUTTON{ids[2], labels[2].c_str()}};
    const int pressed = ShowBox(host, owner, title, text, TD_INFORMATION_ICON, buttons.data(), 3,
                                ids[static_cast<std::size_t>(defaultChoice)]);
    return pressed == IDC_CHOICE_FIRST ? 0 : (pressed == IDC_CHOICE_SECOND ? 1 : 2);
}

std::wstring FailureText(const WindowFailure& failure) {
    std::wstring text = failure.text;
    if (failure.systemError != 0) {
        text += std::wstring(L"\n\n") + words::kSystemDetailText + L" código " + DecimalText(failure.systemError);
    }
    return text;
}

void TellInBox(HostServices& host, HWND owner, const WindowFailure& failure) {
    const auto label = WithAccessKeys({words::kAcceptText});
    const TASKDIALOG_BUTTON accept{IDC_CHOICE_FIRST, label[0].c_str()};
    static_cast<void>(
        ShowBox(host, owner, failure.title.c_str(), FailureText(failure), TD_ERROR_ICON, &accept, 1, IDC_CHOICE_FIRST));
}

// Sí or No, "No" the default. True for Sí.
bool AskInBox(HostServices& host, HWND owner, const WindowFailure& failure, const wchar_t* question) {
    const auto labels = WithAccessKeys({words::kYesText, words::kNoText});
    const std::array<TASKDIALOG_BUTTON, 2> buttons{TASKDIALOG_BUTTON{IDC_CHOICE_FIRST, labels[0].c_str()},
                                                   TASKDIALOG_BUTTON{IDC_CHOICE_CANCEL, labels[1].c_str()}};
    const auto text = FailureText(failure) + L"\n\n" + question;
    return ShowBox(host, owner, failure.title.c_str(), text, TD_WARNING_ICON, buttons.data(), 2, IDC_CHOICE_CANCEL) ==
           IDC_CHOICE_FIRST;
}

}  // namespace velmora::window
