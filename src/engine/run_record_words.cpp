// The record of runs in the player's words: for the report and the windows, never for a start.
#include "engine/crash_report.h"
#include "engine/run_record.h"
#include "host/decimal_text.h"

namespace velmora {
namespace {

// A value outside the enumeration also reads as another program, since both it and OtherProgram
// leave the switch for the last return.
const wchar_t* StarterWords(RunStarter starter) {
    switch (starter) {
        case RunStarter::Shortcut:
            return L"desde un acceso directo";
        case RunStarter::SettingsWindow:
            return L"desde la ventana de ajustes";
        case RunStarter::OtherProgram:
            break;
    }
    return L"desde otro programa";
}


}  // namespace

// Either part can stand alone: the space between them goes in only when the fault's sentence came
// first, and two empty strings give an empty text.
std::wstring CrashPlaceText(const std::wstring& fault, const std::wstring& dump) {
    std::wstring text;
    if (!fault.empty()) {
        text = L"El fallo ocurrió en " + fault + L".";
    }
    if (!dump.empty()) {
        text += std::wstring(text.empty() ? L"" : L" ") + L"Se guardó un volcado para el soporte del juego: " +
                DumpPathInGame(dump) + L".";
    }
    return text;
}

std::wstring LastCrashPlace(const std::vector<RecordedRun>& runs, ExitCode code) {
    // The code has to match the record's last run, so a window never pins an older crash on the
    // game it watched. A run still without an end has no code and gives nothing.
    if (runs.empty() || !runs.back().code || *runs.back().code != code) {
        return {};
    }
    return CrashPlaceText(runs.back().fault, runs.back().dump);
}

std::wstring MomentText(const LocalTime& time) {
    // Day and month go without a leading zero while the clock keeps two digits: 3 January 2027 at
    // 10:42:07 gives "3/1/2027 10:42:07".
    return DecimalText(time.day) + L"/" + DecimalText(time.month) + L"/" + DecimalText(time.year) + L" " +
           TwoDigitText(time.hour) + L":" + TwoDigitText(time.minute) + L":" + TwoDigitText(time.second);
}

std::wstring RecordedRunLine(const RecordedRun& run) {
    std::wstring line = MomentText(run.started);
    if (run.ended) {
        // The end carries its own date, so a run that goes past midnight still reads right.
        line += L" a " + MomentText(*run.ended);
    }
    line += std::wstring(L", ") + StarterWords(run.starter) + L": ";
    line += run.ended && run.code ? ExitCodeLine(*run.code)
                                  : std::wstring(L"no se sabe cómo terminó (el programa que la inició se cerró antes).");
    if (!run.log.empty()) {
        line += L" Registro: " + run.log + L".";
    }
    if (!run.fault.empty()) {
        line += L" Falló en " + run.fault + L".";
    }
    if (!run.dump.empty()) {
        line += L" Volcado: " + DumpPathInGame(run.dump) + L".";
    }
    return line;
}

std::wstring LastRunText(const std::vector<RecordedRun>& runs) {
    // A last run without an end or a code stays silent here, as does one that ended with 0;
    // RecordedRunLine does speak of the unfinished one.
    if (runs.empty() || !runs.back().ended || !runs.back().code || *runs.back().code == 0) {
        return {};
    }
    const auto& last = runs.back();
    return L"La última partida (" + MomentText(last.started) + L", " + StarterWords(last.starter) + L"): " +
           ExitCodeLine(*last.code) + (last.fault.empty() ? std::wstring() : L" Falló en " + last.fault + L".");
}

}  // namespace velmora
