#pragma once

#include <optional>
#include <string>

// The whole content of a file; none when it cannot be opened.
std::optional<std::string> ReadFileText(const std::wstring& path);
