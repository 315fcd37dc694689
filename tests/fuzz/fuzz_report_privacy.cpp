// The report's privacy rule over any text (logs and settings files it copies are outside bytes):
// it never fails, and whatever it takes out has a placeholder in its place.
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/utf8_text.h"
#include "window/report_privacy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = velmora::DecodeUtf8Lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    const velmora::PlayerNames names{
        {L"C:\\Users\\Juan P\u00e9rez", L"C:\\Users\\JUANPR~1"}, L"Juan P\u00e9rez", L"VM"};
    const auto out = velmora::WithoutPlayerNames(text, names);
    if (out.find(L'%') == std::wstring::npos && out != text) {
        std::abort();  // something was replaced, yet no placeholder stands in its place
    }
    return 0;
}
