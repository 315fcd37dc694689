#include "engine/crash_report.h"

#include <array>
#include <cstddef>

namespace velmora {
namespace {

struct CrashMeaningRow {
    ExitCode code;
    const wchar_t* meaning;
};

// The same words as the settings window's table (gui/olm_exit_codes.py); a test holds the two together.
constexpr std::array kCrashMeanings{
    CrashMeaningRow{0xC0000005U, L"el juego intentó usar memoria que no era suya (violación de acceso) y se cerró"},
    CrashMeaningRow{0xC00000FDU, L"el juego agotó su pila (desbordamiento de pila) y se cerró"},
    CrashMeaningRow{0xC0000135U,
                    L"falta un archivo DLL: reinstala el juego o instala los componentes de Visual C++ "
                    L"(Microsoft Visual C++ Redistributable)"},
    CrashMeaningRow{0xC000007BU,
                    L"un archivo DLL no es de la versión correcta (32 o 64 bits): reinstala el juego o "
                    L"los componentes de Visual C++ (Microsoft Visual C++ Redistributable)"},
    CrashMeaningRow{0xC0000142U,
                    L"un archivo DLL del juego no pudo iniciarse: reinstala el juego o los componentes "
                    L"de Visual C++ (Microsoft Visual C++ Redistributable)"},
    CrashMeaningRow{0xC000001DU, L"el juego usó una instrucción que el procesador de este equipo no tiene"},
    CrashMeaningRow{0xC0000409U, L"el juego detectó un fallo en sí mismo y se detuvo por seguridad"},
    CrashMeaningRow{0xC0000374U, L"la memoria del juego se dañó (montón dañado) y se cerró"},
    CrashMeaningRow{0xC0000017U, L"no había memoria suficiente: cierra otros programas y vuelve a intentarlo"},
    CrashMeaningRow{0xC000013AU, L"el juego se cerró desde fuera (Ctrl+C o al cerrar su consola)"},
};

constexpr wchar_t kGeneralCrashMeaning[] = L"el juego sufrió un error grave y Windows lo cerró";

// "0xC0000005": how Windows, its event log and every support page write these codes.
std::wstring HexCode(ExitCode code) {
    constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text = L"0x00000000";
    for (std::size_t i = text.size() - 1; code != 0; --i, code >>= 4) {
        text[i] = kDigits[code & 0xFU];
    }
    return text;
}

}  // namespace

bool IsCrashExitCode(ExitCode code) noexcept {
    return code >= 0xC0000000U;
}

std::wstring CrashMeaning(ExitCode code) {
    for (const auto& row : kCrashMeanings) {
        if (row.code == code) {
            return row.meaning;
        }
    }
    return kGeneralCrashMeaning;
}

std::wstring CrashReportText(ExitCode code, const std::wstring& runLogPath) {
    std::wstring meaning = CrashMeaning(code);
    return L"El juego se cerró de forma inesperada: " + meaning + L".\n\nCódigo del error: " + HexCode(code) +
           L"\n\nLo que el juego escribió está en:\n" + runLogPath + L"\n\n¿Quieres abrir el registro ahora?";
}

void ReportCrashToShortcutPlayer(HostServices& host, ExitCode code, const std::wstring& runLogPath) {
    // The code first: a game that ended as it meant to costs no query at all.
    if (!IsCrashExitCode(code) || !host.StartedFromShortcut()) {
        return;
    }
    if (host.AskErrorQuestion(CrashReportText(code, runLogPath), kCrashCaption) == BoxAnswer::Yes) {
        host.OpenWithSystem(runLogPath);
    }
}

}  // namespace velmora
