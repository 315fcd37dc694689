#pragma once

#include <string>
#include <string_view>

// UTF-16 <-> UTF-8 and JSON text for the test programs.
std::string Utf8Of(std::wstring_view text);
std::wstring WideOf(std::string_view utf8);
std::string JsonString(std::wstring_view text);
