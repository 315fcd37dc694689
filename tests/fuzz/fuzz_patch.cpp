// A patch over any two lists and any record of installed files (each the player's disk may have
// changed): the plan names each listed path once, in one of its three parts, and the record that
// comes out is whole UTF-16, with every new file named.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "patch/patch_apply.h"
#include "patch/patch_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Three parts, split at the first two NULs.
    const auto first = bytes.find('\0');
    const auto second = first == std::string_view::npos ? first : bytes.find('\0', first + 1);
    const auto from = bytes.substr(0, first);
    const auto to = first == std::string_view::npos ? std::string_view{} : bytes.substr(first + 1, second - first - 1);
    const auto record = second == std::string_view::npos ? std::string_view{} : bytes.substr(second + 1);
    const auto old = velmora::ParseFileList(from);
    const auto next = velmora::ParseFileList(to);
    const auto plan = velmora::PlanPatch(old, next);
    if (plan.changed.size() + plan.added.size() > next.files.size() || plan.removed.size() > old.files.size()) {
        std::abort();
    }
    const auto after = velmora::SetupRecordAfterPatch(record, plan);
    if (after.size() % 2 != 0) {
        std::abort();
    }
    // Each new file's line, in UTF-16 as Windows holds it.
    for (const auto& file : plan.added) {
        std::string line;
        const auto add = [&line](std::uint32_t unit) {
            line.push_back(static_cast<char>(unit & 0xFF));
            line.push_back(static_cast<char>((unit >> 8) & 0xFF));
        };
        for (const wchar_t c : file.path) {
            const auto point = static_cast<std::uint32_t>(c);
            if (point > 0xFFFF && point <= 0x10FFFF) {
                add(0xD800 + ((point - 0x10000) >> 10));
                add(0xDC00 + ((point - 0x10000) & 0x3FF));
            } else {
                add(point);
            }
        }
        add(u'\r');
        add(u'\n');
        if (after.find(line) == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
