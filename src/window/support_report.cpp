/*
 * Gathers what a studio's support needs about a game and its machine, composes one Spanish text
 * from it and saves that on the desktop. WriteSupportReport drives the whole path:
 * SupportReportText asks the host for the facts and fills a ReportMaterial, SupportReportTextOf
 * words it together with the window's ReportFacts, and SupportReportBytes encodes the result. The
 * composing step takes no host, so its text depends on its two arguments alone. The player's names
 * travel in the same material and are taken out once, from the finished text, so a new section has
 * to be appended before that last step.
 */
#include "window/support_report.h"

#include "engine/missing_dlls.h"
#include "engine/windows_lacks.h"

#include <utility>

#include "engine/engine_environment.h"
#include "engine/installation_check.h"
#include "engine/leftover_files.h"
#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "host/utf8_text.h"
#include "window/report_privacy.h"
#include "window/run_log_view.h"
#include "window/settings_window_model.h"

namespace velmora {
namespace {

constexpr wchar_t kQuickCheckOnlyText[] =
    L"Comprobación rápida, que solo compara los tamaños («Comprobar archivos» no se ha usado en esta ventana):";

// "16/12/2026 a las 10:42:07".
[[nodiscard]] std::wstring DateAndTimeText(const LocalTime& at) {
    return TwoDigitText(at.day) + L"/" + TwoDigitText(at.month) + L"/" + DecimalText(at.year) + L" a las " +
           TwoDigitText(at.hour) + L":" + TwoDigitText(at.minute) + L":" + TwoDigitText(at.second);
}

// Whom the report must not name: the profile in its spellings, the account and the computer.
[[nodiscard]] PlayerNames NamesOfPlayer(HostServices& host) {
    PlayerNames names;
    if (const auto profile = host.UserProfileFolder()) {
        names.profileSpellings.push_back(*profile);
        // Logs may hold the short 8.3 spelling of the profile folder, which a search for the long
        // one would miss. It is added only when it differs, so no spelling is listed twice.
        if (const auto shortProfile = host.ShortPathOf(*profile); shortProfile && *shortProfile != *profile) {
            names.profileSpellings.push_back(*shortProfile);
        }
    }
    names.accountName = host.AccountName();
    names.computerName = host.ComputerName();
    return names;
}

// Only a missing tail gives the note; a tail that is there but holds no text still goes through
// LogTailText.
[[nodiscard]] std::wstring TailOrNote(const std::optional<FileTail>& tail, const wchar_t* absent) {
    return tail ? LogTailText(*tail) : std::wstring(absent);
}

[[nodiscard]] std::wstring LogSection(const RunLogView& view, bool previous) {
    // The view's own flag decides, not its text: a request for the previous log that finds none
    // comes back with `previous` false, and its text must not appear under a heading that promises
    // the earlier run.
    if (previous && !view.previous) {
        return std::wstring(L"== Registro de la partida anterior ==\n") + L"No hay registro de la partida anterior.";
    }
    // A heading ends at its "==": the title's own colon goes.
    const std::wstring_view title(view.title);
    // One final colon is dropped, so "Registro:" gives "== Registro ==". An empty title is fine:
    // ends_with is false and the heading is left blank.
    return L"== " + std::wstring(title.substr(0, title.ends_with(L':') ? title.size() - 1 : title.size())) + L" ==\n" +
           view.text;
}

}  // namespace

std::wstring SupportReportFileName(std::wstring_view gameName, const LocalTime& now) {
    std::wstring name = L"Informe de ";
    // Refused characters are replaced one for one, so "Nivel 1: Inicio" becomes "Nivel 1- Inicio"
    // and the name keeps its length.
    for (const wchar_t c : gameName) {
        // The name is one Windows takes for a folder already; only what a file name refuses goes.
        name.push_back(std::wstring_view(L"\\/:*?\"<>|").find(c) == std::wstring_view::npos ? c : L'-');
    }
    // The time uses a hyphen because a file name takes no colon. Seconds are left out, so two
    // reports of one minute get the same name and SupportReportCopyName has to tell them apart; it
    // also relies on the ".txt" at the end.
    return name + L" " + DecimalText(now.year) + L"-" + TwoDigitText(now.month) + L"-" + TwoDigitText(now.day) + L" " +
           TwoDigitText(now.hour) + L"-" + TwoDigitText(now.minute) + L".txt";
}

namespace {

constexpr wchar_t kLacksNothingText[] = L"Nada: Windows tiene todos los archivos DLL que el motor del juego necesita.";

// " (hora local, UTC+01:00)": the zone every time of the report is in; nothing where unknown.
std::wstring ZoneText(const std::optional<int>& offset) {
    if (!offset) {
        return {};
    }
    // The sign is taken off before the division, so hours and minutes come from a plain magnitude:
    // -210 gives 210, then 3 and 30, written "UTC-03:30".
    const auto minutes = static_cast<unsigned>(*offset < 0 ? -*offset : *offset);
    return std::wstring(L" (hora local, UTC") + (*offset < 0 ? L"-" : L"+") + TwoDigitText(minutes / 60) + L":" +
           TwoDigitText(minutes % 60) + L")";
}

// What support asks next of a player's machine: its memory, the game's drive, the screen, the
// graphics cards, and where the game came from.
std::wstring MachineSection(const ReportMaterial& m) {
    // A fact the host could not give leaves its line out instead of printing a zero that support
    // might believe. The free memory shares the line of the total and goes with it.
    const auto& machine = m.machine;
    std::wstring text = L"== El equipo ==\n";
    if (machine.memoryTotal) {
        text += L"Memoria: " + SizeText(*machine.memoryTotal) +
                (machine.memoryAvailable ? L" (libre: " + SizeText(*machine.memoryAvailable) + L")" : std::wstring()) +
                L"\n";
    }
    if (machine.diskFree) {
        text += L"Espacio libre en la unidad del juego: " + SizeText(*machine.diskFree) + L"\n";
    }
    if (machine.screen) {
        text += L"Pantalla principal: " + DecimalText(machine.screen->first) + L" × " +
                DecimalText(machine.screen->second) +
                (machine.scale ? L", al " + DecimalText(*machine.scale) + L" %" : std::wstring()) + L"\n";
    }
    for (const auto& adapter : machine.adapters) {
        text += L"Tarjeta gráfica: " + adapter + L"\n";
    }
    // Three states: unset says nothing, true names the installer, false says the folder was
    // unpacked or copied. SupportReportText sets it either way, so a gathered report has one of
    // the two lines.
    if (m.fromSetup) {
        text += *m.fromSetup ? L"Instalado con su instalador.\n" : L"Sin el instalador: descomprimido de su ZIP o copiado.\n";
    }
    return text + L"\n";
}

}  // namespace

std::wstring SupportReportTextOf(const ReportFacts& facts, const ReportMaterial& m) {
    std::wstring text =
        L"Informe de " + facts.gameName + L" para su soporte\nHecho el " + DateAndTimeText(m.now) + ZoneText(m.utcOffset) +
        L"\n\n";
    text += L"== El juego ==\nJuego: " + facts.gameName + L"\nVersión: " + facts.version + L"\nIdentificador: " +
            facts.identifier + L"\nVelmora.exe: " + facts.version +
            (facts.launcherBuild.empty() ? std::wstring() : L"\nCompilación de Velmora: " + facts.launcherBuild) +
            L"\nWindows: " + m.windowsVersion +
            (m.wineVersion ? L", bajo Wine " + *m.wineVersion + L" (o Proton)" : std::wstring()) +
            L"\nCarpeta del juego: " + m.folder + L"\n\n";
    text += MachineSection(m);
    text += L"== olm.ini, tal como está ==\n" +
            TailOrNote(m.settingsTail, L"No hay olm.ini: el juego usa sus valores por defecto.") +
            L"\n\n== Lo que el juego recibe de olm.ini ==\n";
    for (const auto& [variable, value] : m.engineValues) {
        text += variable + L"=" + value + L"\n";
    }
    // What this window saw, else the record's last run, whoever started it.
    text += L"\n== Cómo terminó la última partida ==\n" +
            (facts.lastOutcome      ? *facts.lastOutcome
             : m.runs.empty()       ? std::wstring(L"Esta ventana no ha iniciado el juego desde que se abrió.")
                                    : RecordedRunLine(m.runs.back())) +
            L"\n\n";
    if (!m.runs.empty()) {
        text += L"== Las últimas partidas, la más reciente primero ==\n";
        // The record is oldest first, so it is walked backwards. The first line here is the same
        // run that back() gives above when this window saw no game end.
        for (auto run = m.runs.rbegin(); run != m.runs.rend(); ++run) {
            text += RecordedRunLine(*run) + L"\n";
        }
        text += L"\n";
    }
    text += LogSection(m.lastLog, false) + L"\n\n" + LogSection(m.previousLog, true) + L"\n\n";
    // A missing error log drops the section, while one that exists but gave no tail keeps the
    // heading with a note, so support can tell "no error" from "could not be read".
    if (m.errorLogExists) {
        text += std::wstring(L"== El último error de la ventana (") + kErrorLogName + L") ==\n" +
                TailOrNote(m.errorLogTail, L"No se pudo leer.") + L"\n\n";
    }
    // The patterns are parsed from the same string the files were gathered by, so the section gets
    // both what was asked for and what was found.
    text += ReportFilesSection(ReportFilePatternsOf(facts.reportFiles), m.studioFiles);
    text += L"== Los archivos del juego ==\n";
    // The strongest evidence wins: a full check that ran to its end, then the note that there is
    // no list to compare with, then the quick check. In the first case quickProblems was not even
    // gathered.
    if (facts.lastFullCheck) {
        text += L"Comprobación completa («Comprobar archivos») del " + DateAndTimeText(facts.lastFullCheckTime) +
                L":\n" + *facts.lastFullCheck;
    } else if (!m.files) {
        text += kNoFileListText;
    } else {
        text += std::wstring(kQuickCheckOnlyText) + L"\n";
        // quickProblems holds leftover files as well, so the sentence that all is in place appears
        // only when nothing is missing, of another size or left behind.
        text += m.quickProblems.empty() ? L"Los " + DecimalText(m.files->files.size()) +
                                              L" archivos de la lista están en su sitio y con su tamaño."
                                        : FileProblemsText(m.quickProblems);
        if (const auto note = FileListNote(*m.files); !note.empty()) {
            text += L"\n" + note;
        }
    }
    // Support's first question for a game that does not start: a DLL the player's Windows lacks.
    if (m.windowsLacks) {
        // Set but empty means an engine was examined and lacks nothing. Unset means there was none
        // to examine, and then the section is left out rather than saying "Nada".
        text += L"\n\n== Lo que le falta a Windows ==\n" +
                (m.windowsLacks->empty() ? std::wstring(kLacksNothingText) : *m.windowsLacks);
    }
    // A report may go to anybody, and the player's account is no business of theirs.
    return WithoutPlayerNames(std::move(text) + L"\n", m.names);
}

std::wstring SupportReportText(HostServices& host, const std::wstring& folder, const ReportFacts& facts) {
    ReportMaterial m;
    m.now = host.LocalNow();
    m.utcOffset = host.UtcOffsetMinutes();
    m.windowsVersion = host.WindowsVersionText();
    m.wineVersion = host.WineVersion();
    m.folder = folder;
    m.settingsTail = host.ReadFileTail(SettingsFileOf(folder), kSettingsFileShown);
    m.engineValues = EngineSettingValues(host, folder);
    m.lastLog = ShowRunLog(host, folder, false);
    m.previousLog = ShowRunLog(host, folder, true);
    const auto errorLog = JoinPath(folder, kErrorLogName);
    m.errorLogExists = host.PathExists(errorLog);
    if (m.errorLogExists) {
        m.errorLogTail = host.ReadFileTail(errorLog, kLogTailBytes);
    }
    m.files = ReadFileList(host, folder);
    // The quick check is skipped when a full one is at hand, since the composed text would not
    // show it. Without a list there are no sizes to compare.
    if (m.files && !facts.lastFullCheck) {
        // What an older version left counts too: the engine may take it for its own.
        m.quickProblems = QuickCheckFiles(host, folder, m.files->files);
        // Kept in a variable because insert needs both iterators from the same container; two
        // calls would give two different vectors. The leftovers come after the listed files'
        // problems.
        auto left = FindLeftoverFiles(host, folder, m.files->files);
        m.quickProblems.insert(m.quickProblems.end(), left.begin(), left.end());
    }
    if (const auto engine = LocateEngine(host, folder, host.ModuleFileName().value_or(L""))) {
        const DllSearch search{*engine, folder, BinDirectoryOf(folder), host.ReadEnvironmentVariable(L"PATH")};
        m.windowsLacks = WhatWindowsLacksLine(FindWhatTheEngineLacks(host, search), folder);
    }
    m.runs = ReadGameRunRecord(host, folder);
    m.machine = host.MachineFactsFor(folder);
    m.fromSetup = host.PathExists(JoinPath(folder, kSetupRecordName));
    m.studioFiles = GatherReportFiles(host, folder, ReportFilePatternsOf(facts.reportFiles));
    // Has to be filled before composing, as SupportReportTextOf ends by removing these names from
    // the text.
    m.names = NamesOfPlayer(host);
    return SupportReportTextOf(facts, m);
}

// firstName must end in ".txt": its last four characters are cut and put back after the number, so
// "Informe 10-42.txt" with copy 2 gives "Informe 10-42 (2).txt". Copies 0 and 1 both give the
// first name unchanged.
std::wstring SupportReportCopyName(const std::wstring& firstName, unsigned copy) {
    return copy <= 1 ? firstName : firstName.substr(0, firstName.size() - 4) + L" (" + DecimalText(copy) + L").txt";
}

std::string SupportReportBytes(std::wstring_view text) {
    std::string bytes = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        // The text is expected with bare "\n" ends; a "\r" already before one would be kept and
        // come out doubled.
        if (c == U'\n') {
            bytes += "\r\n";
        } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // A character beyond U+FFFF in two halves, as Windows' wide text holds it.
            AppendUtf8(bytes, 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            // The second half was used with the first and must not be encoded again. For D83D DE00
            // the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one character from two units.
            ++i;
        } else {
            // A half without its partner, such as one at the very end of the text, also comes here
            // and is passed on by itself.
            AppendUtf8(bytes, c);
        }
    }
    return bytes;
}

ReportWritten WriteSupportReport(HostServices& host, const std::wstring& folder, const ReportFacts& facts) {
    // Asked first, so that nothing is gathered when there is nowhere to write.
    const auto desktop = host.DesktopFolder();
    if (!desktop) {
        return {std::nullopt, 3};  // ERROR_PATH_NOT_FOUND
    }
    const auto bytes = SupportReportBytes(SupportReportText(host, folder, facts));
    const auto base = SupportReportFileName(facts.gameName, host.LocalNow());
    // The same bytes are tried under each name in turn. The write itself finds out whether the
    // name is taken, with no separate test that another program's file could slip in after.
    for (unsigned copy = 1; copy <= kReportCopies; ++copy) {
        const auto path = JoinPath(*desktop, SupportReportCopyName(base, copy));
        const auto written = host.WriteNewFile(path, bytes);
        if (written.succeeded) {
            return {path, 0};
        }
        // Only a taken name is worth another try. Other errors, such as a full disk, would most
        // likely meet the next name too, so they are returned at once.
        if (written.error != 80 && written.error != 183) {  // ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS
            return {std::nullopt, written.error};
        }
    }
    // Reached when all kReportCopies names are taken; the error is the one for an existing file.
    return {std::nullopt, 80};
}

std::wstring SupportAddressShown(std::wstring_view supportUrl) {
    constexpr std::wstring_view kMail = L"mailto:";
    // substr stops at the end of a shorter address, so the comparison just fails. Case counts:
    // "MAILTO:" is not recognised.
    if (supportUrl.substr(0, kMail.size()) == kMail) {
        const auto address = supportUrl.substr(kMail.size());
        // Without a "?" find gives npos and substr takes the whole rest.
        return std::wstring(address.substr(0, address.find(L'?')));
    }
    for (const std::wstring_view scheme : {std::wstring_view(L"https://"), std::wstring_view(L"http://")}) {
        if (supportUrl.substr(0, scheme.size()) == scheme) {
            supportUrl.remove_prefix(scheme.size());
            break;
        }
    }
    // Just one slash goes, so "ayuda//" keeps its first.
    if (!supportUrl.empty() && supportUrl.back() == L'/') {
        supportUrl.remove_suffix(1);
    }
    return std::wstring(supportUrl);
}

std::wstring ReportSavedText(const std::wstring& path, std::wstring_view supportUrl,
                             const std::optional<std::wstring>& dumpPath) {
    // With no support address the line goes entirely, and the words about attaching the file
    // follow the path directly.
    const auto sendTo = SendReportToText(supportUrl);
    std::wstring text = std::wstring(words::kReportSavedText) + L"\n" + path + L"\n\n" +
                        (sendTo.empty() ? std::wstring() : sendTo + L".\n") + words::kReportAttachText;
    if (dumpPath) {
        text += L"\n\n" + std::wstring(words::kReportDumpText) + L"\n" + *dumpPath;
    }
    return text;
}

std::wstring SendReportToText(std::wstring_view supportUrl) {
    const auto shown = SupportAddressShown(supportUrl);
    // An address that is only a scheme is shown as empty too, so it gives no line either.
    return shown.empty() ? std::wstring() : std::wstring(words::kSendReportToText) + L" " + shown;
}

}  // namespace velmora
