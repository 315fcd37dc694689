// Why a change to the settings file cannot be made, in the player's words. A file of its own: the
// settings window never offers a key or a value that cannot be written, so only the Python
// window's command line, through the rulebook, needs all four.
#include "settings/ini_writer.h"

namespace velmora {

std::wstring IniEditFailureText(IniEditError error, std::wstring_view key, std::wstring_view value) {
    switch (error) {
        case IniEditError::None:
            break;
        case IniEditError::BadKey:
            return L"La clave «" + std::wstring(key) + L"» no se puede escribir en el archivo de ajustes.";
        case IniEditError::BadValue:
            return L"El valor «" + std::wstring(value) + L"» no se puede escribir en el archivo de ajustes.";
        case IniEditError::Utf16File:
            return kUtf16FileEditText;
        case IniEditError::WouldDamage:
            return kWouldDamageEditText;
    }
    return {};
}

}  // namespace velmora
