// Why the settings file could not be read or written, for every error a save meets, and how long
// a replace is tried again: both windows say it from here.
#include "settings/file_failure.h"

#include <gtest/gtest.h>

#include "rulebook/olm_rules.h"

namespace velmora {
namespace {

TEST(FileFailure, EachErrorASaveMeetsIsSaidInThePlayersWords) {
    const struct {
        std::uint32_t error;
        const wchar_t* reason;
    } rows[] = {
        {2, L"la carpeta no existe"},
        {3, L"la carpeta no existe"},
        {5, L"otro programa puede tenerlo abierto, o no tienes permiso para escribir ahí"},
        {19, L"el disco o la carpeta son de solo lectura"},
        {32, L"otro programa lo tiene abierto y bloqueado; ciérralo y vuelve a intentarlo"},
        {33, L"otro programa lo tiene abierto y bloqueado; ciérralo y vuelve a intentarlo"},
        {39, L"el disco está lleno"},
        {112, L"el disco está lleno"},
        {0, L"el sistema no lo ha permitido"},
        {1392, L"el sistema no lo ha permitido"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FileFailureReason(row.error), row.reason) << row.error;
        EXPECT_EQ(FileFailureText(FileFailureKind::Save, L"C:\\J\\olm.ini", row.error),
                  std::wstring(L"No se pudo guardar C:\\J\\olm.ini: ") + row.reason + L".");
    }
    EXPECT_EQ(FileFailureText(FileFailureKind::WriteInFolder, L"C:\\J", 112),
              L"No se pudo escribir en la carpeta C:\\J: el disco está lleno.");
    EXPECT_EQ(FileFailureText(FileFailureKind::Read, L"C:\\J\\olm.ini", 32),
              L"No se pudo leer C:\\J\\olm.ini: otro programa lo tiene abierto y bloqueado; ciérralo y vuelve a "
              L"intentarlo.");
    EXPECT_EQ(FileFailureText(FileFailureKind::FolderInPlace, L"C:\\J\\olm.ini", 5),
              L"No se pudo guardar C:\\J\\olm.ini: hay una carpeta con ese nombre en su lugar.");
    EXPECT_EQ(FileFailureText(FileFailureKind::ReadOnlyFile, L"C:\\J\\olm.ini", 0),
              L"No se pudo guardar C:\\J\\olm.ini: el archivo es de solo lectura. Quítale esa marca en sus "
              L"propiedades si quieres cambiar los ajustes desde aquí.");
}

// Access denied and a sharing violation are tried again for about a second, at 50 ms a time;
// anything else, never.
TEST(FileFailure, OnlyAFileHeldAMomentIsTriedAgainAndForASecondAtMost) {
    for (const std::uint32_t error : {5U, 32U}) {
        int attempts = 1;
        std::uint32_t waited = 0;
        while (const auto pause = ReplaceRetryPauseMs(error, attempts)) {
            waited += pause;
            ++attempts;
        }
        EXPECT_EQ(attempts, 20) << error;
        EXPECT_EQ(waited, 950U) << error;
    }
    for (const std::uint32_t error : {0U, 33U, 112U, 19U}) {
        EXPECT_EQ(ReplaceRetryPauseMs(error, 1), 0U) << error;
    }
    // Through the rulebook, as the Python window asks.
    EXPECT_EQ(olm_replace_retry_pause(32, 1), 50U);
    EXPECT_EQ(olm_replace_retry_pause(112, 1), 0U);
    std::size_t size = 0;
    char* answer = olm_file_failure(3, "C:\\J\\olm.ini", 12, 0, &size);
    EXPECT_EQ(std::string(answer, size),
              "No se pudo guardar C:\\J\\olm.ini: hay una carpeta con ese nombre en su lugar.");
    olm_free(answer);
    answer = olm_file_failure(99, "x", 1, 112, &size);  // a kind it does not know: a save's words
    EXPECT_EQ(std::string(answer, size), "No se pudo guardar x: el disco está lleno.");
    olm_free(answer);
}

}  // namespace
}  // namespace velmora
