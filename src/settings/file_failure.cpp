/*
 * Turns a Windows error number into a Spanish sentence for the player, and decides whether a
 * failed replace gets another attempt. The kind of failure picks the sentence, and the error
 * number fills in the reason, except for the two kinds that already name their cause. Nothing is
 * remembered between calls, so whoever retries must count the attempts.
 */
#include "settings/file_failure.h"

namespace velmora {
namespace {

// System errors (winerror.h) a read or a save can meet.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorWriteProtect = 19;
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorLockViolation = 33;
constexpr std::uint32_t kErrorHandleDiskFull = 39;
constexpr std::uint32_t kErrorDiskFull = 112;

// How a replace is tried again while another program holds the file a moment.
constexpr std::uint32_t kReplacePauseMs = 50;
constexpr int kReplaceAttempts = 20;

}  // namespace

std::wstring FileFailureReason(std::uint32_t error) {
    // Each reason is a fragment without a capital or a full stop, because FileFailureText puts it
    // after a colon and closes the sentence itself.
    switch (error) {
        case kErrorSharingViolation:
        case kErrorLockViolation:
            return L"otro programa lo tiene abierto y bloqueado; ciérralo y vuelve a intentarlo";
        case kErrorHandleDiskFull:
        case kErrorDiskFull:
            return L"el disco está lleno";
        case kErrorWriteProtect:
            return L"el disco o la carpeta son de solo lectura";
        case kErrorAccessDenied:
            // An antivirus, an indexer or a sync tool holding the file looks the same.
            return L"otro programa puede tenerlo abierto, o no tienes permiso para escribir ahí";
        case kErrorFileNotFound:
        case kErrorPathNotFound:
            return L"la carpeta no existe";
        default:
            return L"el sistema no lo ha permitido";
    }
}

std::wstring FileFailureText(FileFailureKind kind, const std::wstring& path, std::uint32_t error) {
    switch (kind) {
        case FileFailureKind::WriteInFolder:
            return L"No se pudo escribir en la carpeta " + path + L": " + FileFailureReason(error) + L".";
        case FileFailureKind::Read:
            return L"No se pudo leer " + path + L": " + FileFailureReason(error) + L".";
        case FileFailureKind::FolderInPlace:
            return L"No se pudo guardar " + path + L": hay una carpeta con ese nombre en su lugar.";
        case FileFailureKind::ReadOnlyFile:
            return L"No se pudo guardar " + path +
                   L": el archivo es de solo lectura. Quítale esa marca en sus propiedades si quieres cambiar los "
                   L"ajustes desde aquí.";
        // Save leaves the switch for the general sentence below, which also serves a value outside
        // the enum.
        case FileFailureKind::Save:
            break;
    }
    return L"No se pudo guardar " + path + L": " + FileFailureReason(error) + L".";
}

std::uint32_t ReplaceRetryPauseMs(std::uint32_t error, int attempt) {
    const bool brieflyBusy = error == kErrorAccessDenied || error == kErrorSharingViolation;
    // Attempts 1 to 19 each earn 50 ms, 950 ms in all; attempt 20 gets 0 and ends the tries. A
    // lock violation is not retried, though it shares its wording with a sharing violation.
    return brieflyBusy && attempt >= 1 && attempt < kReplaceAttempts ? kReplacePauseMs : 0;
}

}  // namespace velmora
