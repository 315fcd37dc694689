#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// A number in decimal digits. Not std::to_wstring, which brings the C runtime's whole printf
// (floating point included) into a static program for the sake of a few digits.
[[nodiscard]] inline std::wstring DecimalText(std::uint64_t number) {
    wchar_t digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + number % 10);
        number /= 10;
    } while (number != 0);
    std::wstring text;
    while (count != 0) {
        text.push_back(digits[--count]);
    }
    return text;
}

// A part of a date or a time in at least two digits: "07", "42", "2026".
[[nodiscard]] inline std::wstring TwoDigitText(std::uint64_t number) {
    return (number < 10 ? L"0" : L"") + DecimalText(number);
}

}  // namespace velmora
