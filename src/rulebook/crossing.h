#pragma once

// What crosses the rulebook's C interface, and how: UTF-8 with byte counts both ways, every answer
// malloc'd for the caller and freed by olm_free alone.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::rulebook {

// A caller's bytes; NULL is no bytes at all.
[[nodiscard]] std::string_view BytesOf(const char* bytes, std::size_t size);
// A caller's UTF-8 as the core's text; a byte that is no part of a character shows as U+FFFD.
[[nodiscard]] std::wstring TextOf(const char* bytes, std::size_t size);

// The caller's copy, with a NUL past its count, and the count in `size`. Never NULL: without
// memory for it the answer is empty.
[[nodiscard]] char* Handed(std::string_view bytes, std::size_t* size);
[[nodiscard]] char* Handed(const std::wstring& text, std::size_t* size);
// Frees an answer Handed made.
void Release(char* answer);

// The lines of a list that crossed as text, the last one with or without its end.
[[nodiscard]] std::vector<std::string_view> LinesOf(std::string_view text);

}  // namespace velmora::rulebook
