#pragma once

#include <string>
#include <string_view>

namespace velmora {

// One character as UTF-8, appended.
void AppendUtf8(std::string& out, char32_t character);

// UTF-8 as text; every byte that is no part of a valid character shows as U+FFFD.
[[nodiscard]] std::wstring DecodeUtf8Lossy(std::string_view bytes);

// Whether every byte belongs to a valid UTF-8 character.
[[nodiscard]] bool IsUtf8(std::string_view bytes);

// Text as UTF-8: a UTF-16 pair is one character; a surrogate without its other half shows as U+FFFD.
[[nodiscard]] std::string Utf8Of(std::wstring_view text);

}  // namespace velmora
