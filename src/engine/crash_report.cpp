#include "engine/crash_report.h"
#include "engine/installation_check.h"
#include "host/box_caption.h"
#include "host/decimal_text.h"

#include <array>
#include <cstddef>

namespace velmora {
namespace {

// How a crash code reads to a player: a game that ran and was closed, or one Windows could not start.
enum class CrashKind { Closed, NeverStarted };

struct CrashMeaningRow {
    ExitCode code;
    CrashKind kind;
    const wchar_t* meaning;
};

// What each crash code means, for the crash box and both settings windows (the Python window
// through the rulebook). Each meaning follows "El juego se cerró de forma inesperada:" or "El juego no pudo
// iniciarse:", so none says again that the game closed.
constexpr std::array kCrashMeanings{
    CrashMeaningRow{0xC0000005U, CrashKind::Closed, L"intentó usar memoria que no era suya (violación de acceso)"},
    CrashMeaningRow{0xC00000FDU, CrashKind::Closed, L"agotó su pila (desbordamiento de pila)"},
    CrashMeaningRow{0xC000001DU, CrashKind::Closed, L"usó una instrucción que el procesador de este equipo no tiene"},
    CrashMeaningRow{0xC0000409U, CrashKind::Closed, L"detectó un fallo en sí mismo y se detuvo por seguridad"},
    CrashMeaningRow{0xC0000374U, CrashKind::Closed, L"su memoria se dañó (montón dañado)"},
    CrashMeaningRow{0xC0000017U, CrashKind::Closed,
                    L"no había memoria suficiente: cierra otros programas y vuelve a intentarlo"},
    CrashMeaningRow{0xC000013AU, CrashKind::Closed, L"lo cerraron desde fuera (Ctrl+C o al cerrar su consola)"},
    CrashMeaningRow{0xE06D7363U, CrashKind::Closed,
                    L"un error interno del juego (una excepción de C++) quedó sin tratar"},
    CrashMeaningRow{0xE0434352U, CrashKind::Closed,
                    L"un error interno del juego (una excepción de .NET) quedó sin tratar"},
    CrashMeaningRow{0x80000001U, CrashKind::Closed, L"tocó una zona de memoria protegida (una página de guarda)"},
    CrashMeaningRow{0x80000002U, CrashKind::Closed, L"leyó o escribió datos mal alineados en la memoria"},
    CrashMeaningRow{0x80000003U, CrashKind::Closed,
                    L"se detuvo en un punto de interrupción (una comprobación interna falló)"},
    CrashMeaningRow{0x80000004U, CrashKind::Closed, L"se detuvo tras un paso de depuración (ejecución paso a paso)"},
    CrashMeaningRow{0xC0000135U, CrashKind::NeverStarted, L"falta un archivo DLL que necesita"},
    CrashMeaningRow{0xC000007BU, CrashKind::NeverStarted,
                    L"un archivo DLL que necesita no es de la versión correcta (32 o 64 bits)"},
    CrashMeaningRow{0xC0000142U, CrashKind::NeverStarted, L"un archivo DLL que necesita no pudo iniciarse"},
    CrashMeaningRow{0xC0000139U, CrashKind::NeverStarted,
                    L"un archivo DLL que necesita no tiene una función que le pide (es de otra versión)"},
    // A DLL the game loads only when it first uses it: missing, or without the function.
    CrashMeaningRow{0xC06D007EU, CrashKind::Closed, L"le faltó un archivo DLL que carga al usarlo"},
    CrashMeaningRow{0xC06D007FU, CrashKind::Closed,
                    L"un archivo DLL que carga al usarlo no tiene una función que le pide"},
};

constexpr ExitCode kFirstStatusError = 0xC0000000U;
constexpr ExitCode kLastStatusError = 0xCFFFFFFFU;
// Exceptions a program raises itself (C++, .NET and other runtimes): one left unhandled ends the
// game with its code.
constexpr ExitCode kFirstSoftwareException = 0xE0000000U;
constexpr ExitCode kLastSoftwareException = 0xEFFFFFFFU;

constexpr wchar_t kGeneralCrashMeaning[] = L"sufrió un error grave y Windows lo cerró";
constexpr wchar_t kSoftwareExceptionMeaning[] = L"un error interno del juego (una excepción) quedó sin tratar";
constexpr wchar_t kClosedOpening[] = L"El juego se cerró de forma inesperada: ";
constexpr wchar_t kNeverStartedOpening[] = L"El juego no pudo iniciarse: ";
// After a meaning of a game that never started: the file is the installation's, and a
// reinstall puts it back.
constexpr wchar_t kReinstallAdvice[] =
    L"Reinstala el juego para recuperarlo; si vuelve a pasar, instala los componentes de Visual C++ "
    L"(Microsoft Visual C++ Redistributable).";
// A start that failed with nothing of the game's missing and no DLL named: what it most often is.
constexpr wchar_t kRuntimeAdvice[] =
    L"Puede que a tu Windows le falte un componente que el juego necesita, como los de Visual C++ "
    L"(Microsoft Visual C++ Redistributable): instálalo y vuelve a jugar.";

// A game's own codes with a meaning. 1 reaches a player only from a game that ran: the program's
// own failures leave the run logs as they were, and the window tells those apart.
constexpr ExitCode kGameErrorCode = 1;
constexpr wchar_t kGameErrorMeaning[] =
    L"informó de un error; las últimas líneas de su registro, arriba, pueden decir por qué";
// From here up, a code that is no crash is the game's own negative number (`return -1`, -257,
// -1000), shown as the game returned it.
constexpr ExitCode kFirstNegativeCode = 0x80000000U;

bool IsSoftwareException(ExitCode code) noexcept {
    return code >= kFirstSoftwareException && code <= kLastSoftwareException;
}

const CrashMeaningRow* RowOf(ExitCode code) {
    for (const auto& row : kCrashMeanings) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

std::wstring HexCode(ExitCode code) {
    constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text = L"0x00000000";
    for (std::size_t i = text.size() - 1; code != 0; --i, code >>= 4) {
        text[i] = kDigits[code & 0xFU];
    }
    return text;
}

bool IsCrashExitCode(ExitCode code) noexcept {
    return (code >= kFirstStatusError && code <= kLastStatusError) || IsSoftwareException(code) ||
           RowOf(code) != nullptr;
}

bool IsStartCrashCode(ExitCode code) noexcept {
    const auto* row = RowOf(code);
    return row != nullptr && row->kind == CrashKind::NeverStarted;
}

std::wstring CrashMeaning(ExitCode code) {
    if (const auto* row = RowOf(code)) {
        return row->meaning;
    }
    return IsSoftwareException(code) ? kSoftwareExceptionMeaning : kGeneralCrashMeaning;
}

std::wstring StartCrashLine(ExitCode code) {
    return L"El juego no pudo iniciarse (código " + HexCode(code) + L"): " + CrashMeaning(code) + L".";
}

std::wstring ExitCodeLine(ExitCode code) {
    // Nothing of the game's is known to be missing here: what most often fails a start.
    if (IsStartCrashCode(code)) {
        return StartCrashLine(code) + L" " + kRuntimeAdvice;
    }
    if (IsCrashExitCode(code)) {
        return L"El juego terminó con el código " + HexCode(code) + L": " + CrashMeaning(code) + L".";
    }
    const std::wstring shown =
        code >= kFirstNegativeCode ? L"-" + DecimalText(0x100000000ULL - code) : DecimalText(code);
    const std::wstring line = L"El juego terminó con el código " + shown;
    return code == kGameErrorCode ? line + L": " + kGameErrorMeaning + L"." : line + L".";
}

namespace {

// What happened and the code, then what else is known (what Windows lacks, or where it crashed) and
// the game's files that are missing or changed: the box's first paragraphs, with or without a log
// to offer.
std::wstring CrashSummary(ExitCode code, const std::wstring& fileProblems, const std::wstring& known) {
    std::wstring text;
    if (IsStartCrashCode(code)) {
        // What to do: bring back the game's files, install what Windows lacks (said below), or,
        // where neither was found, what most often fails a start.
        const wchar_t* advice = !fileProblems.empty() ? kReinstallAdvice : known.empty() ? kRuntimeAdvice : L"";
        text = kNeverStartedOpening + CrashMeaning(code) + L"." + (*advice != L'\0' ? L" " : L"") + advice;
    } else {
        text = kClosedOpening + CrashMeaning(code) + L".";
    }
    text += L"\n\nCódigo del error: " + HexCode(code);
    for (const auto* part : {&known, &fileProblems}) {
        if (!part->empty()) {
            text += L"\n\n" + *part;
        }
    }
    return text;
}

}  // namespace

std::wstring CrashReportText(ExitCode code, const std::wstring& runLogPath, const std::wstring& fileProblems,
                            const std::wstring& known, bool reportOffered) {
    return CrashSummary(code, fileProblems, known) + L"\n\nLo que el juego escribió está en:\n" + runLogPath +
           L"\n\n¿Quieres abrir el registro ahora?" +
           (reportOffered ? L" " + std::wstring(kReportOfferText) : std::wstring());
}

std::wstring CrashReportTextWithoutLog(ExitCode code, const std::wstring& fileProblems,
                                      const std::wstring& known) {
    return CrashSummary(code, fileProblems, known) +
           L"\n\nNo queda registro de esta partida: no se pudo escribir ningún archivo en la carpeta del juego.";
}

std::wstring StartCrashText(ExitCode code, const std::wstring& fileProblems, const std::wstring& known) {
    return CrashSummary(code, fileProblems, known);
}

}  // namespace velmora
