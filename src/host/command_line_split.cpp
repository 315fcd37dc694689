/*
 * Walks a command line once and builds the list of arguments as it goes. The program name is read
 * first, by a simpler rule; then Split copies characters into the last element, starts a new one
 * after unquoted blanks and leaves quotation marks to QuotationMarks. These steps share the
 * position, the backslash count and the quote state, and the list is moved out at the end, so one
 * Splitter serves one Split.
 */
#include "host/command_line_split.h"

namespace velmora {
namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

class Splitter {
public:
    explicit Splitter(std::wstring_view line) : line_(line) {}

    std::vector<std::wstring> Split() {
        arguments_.push_back(ProgramName());
        SkipBlanks();
        if (AtEnd()) {
            return std::move(arguments_);
        }
        arguments_.emplace_back();
        while (!AtEnd()) {
            const wchar_t c = line_[position_];
            if (IsBlank(c) && quotes_ == 0) {
                backslashes_ = 0;
                SkipBlanks();
                // Blanks at the end of the line start no argument.
                if (!AtEnd()) {
                    arguments_.emplace_back();
                }
            } else if (c == L'\\') {
                Current() += c;
                ++backslashes_;
                ++position_;
            } else if (c == L'"') {
                QuotationMarks();
            } else {
                Current() += c;
                backslashes_ = 0;
                ++position_;
            }
        }
        return std::move(arguments_);
    }

private:
    bool AtEnd() const { return position_ >= line_.size(); }
    std::wstring& Current() { return arguments_.back(); }

    void SkipBlanks() {
        while (!AtEnd() && IsBlank(line_[position_])) {
            ++position_;
        }
    }

    // No escapes in the program name: it may hold backslashes at its end.
    std::wstring ProgramName() {
        std::wstring name;
        if (!AtEnd() && line_[position_] == L'"') {
            ++position_;
            while (!AtEnd() && line_[position_] != L'"') {
                name += line_[position_++];
            }
            if (!AtEnd()) {
                ++position_;
            }
        } else {
            while (!AtEnd() && !IsBlank(line_[position_])) {
                name += line_[position_++];
            }
        }
        return name;
    }

    void QuotationMarks() {
        auto& current = Current();
        // The backslashes just copied come in pairs that stand for one each.
        current.resize(current.size() - backslashes_ / 2);
        // With three backslashes before the mark, the resize drops one and the last of the two
        // left becomes the mark. An odd count is at least 1, so there is a character to replace.
        if (backslashes_ % 2 == 1) {
            current.back() = L'"';
        } else {
            ++quotes_;
        }
        backslashes_ = 0;
        ++position_;
        // Three marks met outside quoting count 1, 2, 3: they give one literal mark and leave
        // quoting off.
        while (!AtEnd() && line_[position_] == L'"') {
            if (++quotes_ == 3) {
                current += L'"';
                quotes_ = 0;
            }
            ++position_;
        }
        // A mark that closes brings the count to 2, so between calls it is 0 or 1.
        if (quotes_ == 2) {
            quotes_ = 0;
        }
    }

    std::wstring_view line_;
    std::size_t position_ = 0;
    std::size_t backslashes_ = 0;
    int quotes_ = 0;  // 1 inside quotation marks
    std::vector<std::wstring> arguments_;
};

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    return Splitter(commandLine).Split();
}

}  // namespace velmora
