#pragma once

// "Crear informe": one UTF-8 text file on the player's desktop that holds what a studio's support
// needs to start looking, with nothing sent anywhere.

#include <optional>
#include <string>
#include <string_view>

#include "host/host_services.h"

namespace velmora {

// What the window knows of itself and of the game that the folder does not say.
struct ReportFacts {
    std::wstring gameName;
    std::wstring version;     // the release's version
    std::wstring identifier;  // the game's identifier, the uninstall entry's key
    // How the last game this window started ended, in the outcome line's words; none when this
    // window started none.
    std::optional<std::wstring> lastOutcome;
    // The words of the last "Comprobar archivos" this window ran to its end, and when it started;
    // none when it ran none, and the report gives the quick check by sizes instead.
    std::optional<std::wstring> lastFullCheck;
    LocalTime lastFullCheckTime{};
};

// "Informe de La Sombra del Ñandú 2026-12-16 10-42.txt": the game and the time, and only characters
// a file name may hold.
[[nodiscard]] std::wstring SupportReportFileName(std::wstring_view gameName, const LocalTime& now);

// The report's text: the game, Velmora and Windows, the folder (the player's profile folder
// written as %USERPROFILE%, here and everywhere in it), olm.ini as it is and the five values the
// engine would get from it, how the last run ended, the last two runs' logs with their times, the
// window's error log, and the quick check of the game's files.
[[nodiscard]] std::wstring SupportReportText(HostServices& host, const std::wstring& folder, const ReportFacts& facts);

struct ReportWritten {
    std::optional<std::wstring> path;  // where it was written; none when it could not be
    std::uint32_t error = 0;           // the system error then
};

// Writes the report on the desktop (UTF-8 with its mark, so Notepad of any Windows reads the
// accents; Windows' line ends), under a name of its own: an earlier report is never replaced.
[[nodiscard]] ReportWritten WriteSupportReport(HostServices& host, const std::wstring& folder,
                                               const ReportFacts& facts);

}  // namespace velmora
