// The rulebook's own entry points: its version, the one way to free an answer, and the words the
// windows show as they stand. Each entry point of this library only carries text across; every
// rule is the core's.
#include "rulebook/olm_rules.h"

#include <string_view>

#include "engine/installation_check.h"
#include "host/utf8_text.h"
#include "rulebook/crossing.h"
#include "window/settings_window_model.h"
#include "window/window_words.h"

namespace {

using velmora::rulebook::BytesOf;
using velmora::rulebook::Handed;

struct NamedWords {
    std::string_view name;
    const wchar_t* words;
};

#define VELMORA_NAMED_WORD(name, text) {#name, velmora::words::k##name},
constexpr NamedWords kWindowWords[] = {VELMORA_WINDOW_WORDS(VELMORA_NAMED_WORD)};
#undef VELMORA_NAMED_WORD

// Words the windows show as they stand that are not the window's own list.
constexpr NamedWords kOtherWords[] = {
    {"NoFileListText", velmora::kNoFileListText},
    {"NoHashingText", velmora::kNoHashingText},
    {"UndecodableUtf16Text", velmora::kUndecodableUtf16Text},
};

template <std::size_t N>
[[nodiscard]] const wchar_t* WordsNamed(const NamedWords (&table)[N], std::string_view name) {
    for (const auto& entry : table) {
        if (entry.name == name) {
            return entry.words;
        }
    }
    return nullptr;
}

}  // namespace

extern "C" {

int olm_rules_version(void) {
    return OLM_RULES_VERSION;
}

void olm_free(char* text) {
    velmora::rulebook::Release(text);
}

char* olm_words(const char* name, size_t nameSize, size_t* size) {
    const auto wanted = BytesOf(name, nameSize);
    const wchar_t* found = WordsNamed(kWindowWords, wanted);
    if (found == nullptr) {
        found = WordsNamed(kOtherWords, wanted);
    }
    return found == nullptr ? Handed(std::string_view{}, size) : Handed(std::wstring(found), size);
}

char* olm_window_words(size_t* size) {
    std::string text;
    for (const auto& entry : kWindowWords) {
        text += std::string(entry.name) + "\t" + velmora::Utf8Of(entry.words) + "\n";
    }
    return Handed(text, size);
}

}  // extern "C"
