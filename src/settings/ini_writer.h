#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Why a change to the settings file cannot be written.
enum class IniEditError {
    None,
    BadKey,       // empty, or holding what ends a key (a blank, "=", "#", a line end, NUL, Ctrl-Z)
    BadValue,     // a character no byte stands for, a line end, NUL, Ctrl-Z, or blanks at either end
    Utf16File,    // the game reads nothing of a UTF-16 file, and single bytes added would garble it
    WouldDamage,  // the file has a shape in which the change would not read back as written
};

struct IniEdit {
    std::string bytes;  // the whole file after the change; the file as it was when it failed
    IniEditError error = IniEditError::None;
    [[nodiscard]] explicit operator bool() const noexcept { return error == IniEditError::None; }
};

// Why a change to the settings file cannot be made, in the player's words.
inline constexpr wchar_t kUtf16FileEditText[] =
    L"El archivo de ajustes está guardado como UTF-16: conviértelo primero para poder cambiarlo.";
inline constexpr wchar_t kWouldDamageEditText[] =
    L"El archivo de ajustes tiene un formato que no se puede modificar sin dañarlo.";
[[nodiscard]] std::wstring IniEditFailureText(IniEditError error, std::wstring_view key, std::wstring_view value);

// The settings file's bytes with `key` set to `value` and nothing else changed; both settings
// windows change the file through this (the Python window through the rulebook).
// The first entry of the key gets the new value in place of the old one: the blanks around it,
// the key's spelling and the line end stay. A missing key goes on a line of its own, with the
// file's own line end, before any Ctrl-Z, so that the game sees it. Each character of the key
// and the value is one byte of the file, as the game reads it.
[[nodiscard]] IniEdit WithIniValue(std::string_view file, std::wstring_view key, std::wstring_view value);

}  // namespace velmora
