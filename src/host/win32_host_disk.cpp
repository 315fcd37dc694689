// The Win32 host: what kind of disk a folder is on, and work for several processors at once.
#include "host/win32_host_services.h"

#include "host/win32_host_internal.h"

#include <winioctl.h>

#include <vector>

namespace velmora {

DiskSeeks Win32HostServices::DiskSeeksOf(const std::wstring& folder) {
    // The volume the folder is on, by its own name, so that a folder mounted from another disk
    // (a mount point, a junction's target) asks that disk.
    wchar_t mountPoint[MAX_PATH + 1];
    wchar_t volume[64];
    if (!::GetVolumePathNameW(folder.c_str(), mountPoint, MAX_PATH + 1) ||
        !::GetVolumeNameForVolumeMountPointW(mountPoint, volume, 64)) {
        return DiskSeeks::Unknown;
    }
    // "\\?\Volume{…}" opens the volume; with its last backslash, the volume's root folder.
    const auto length = ::wcslen(volume);
    if (length != 0 && volume[length - 1] == L'\\') {
        volume[length - 1] = L'\0';
    }
    // No access asked: the query needs none, and so needs no administrator.
    HANDLE opened = ::CreateFileW(volume, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return DiskSeeks::Unknown;
    }
    const UniqueHandle handle(opened);
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR answer{};
    DWORD got = 0;
    if (!::DeviceIoControl(handle.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), &answer, sizeof(answer),
                           &got, nullptr) ||
        got < sizeof(answer)) {
        return DiskSeeks::Unknown;
    }
    return answer.IncursSeekPenalty ? DiskSeeks::Penalty : DiskSeeks::NoPenalty;
}

unsigned Win32HostServices::ProcessorCount() {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors == 0 ? 1U : static_cast<unsigned>(info.dwNumberOfProcessors);
}

namespace {

struct Worker {
    const std::function<void(unsigned)>* work;
    unsigned number;
    HANDLE thread;
};

DWORD WINAPI RunWorker(void* parameter) {
    const auto* worker = static_cast<const Worker*>(parameter);
    (*worker->work)(worker->number);
    return 0;
}

}  // namespace

void Win32HostServices::RunWorkers(unsigned count, const std::function<void(unsigned)>& work) {
    if (count == 0) {
        return;
    }
    // Never moves once made: each thread holds its own element.
    std::vector<Worker> others(count - 1);
    for (unsigned i = 0; i < others.size(); ++i) {
        others[i] = {&work, i + 1, nullptr};
        others[i].thread = ::CreateThread(nullptr, 0, &RunWorker, &others[i], 0, nullptr);
    }
    work(0);
    for (const auto& other : others) {
        if (other.thread == nullptr) {
            work(other.number);  // no thread could be made for it: its work here, after the first's
        }
    }
    for (const auto& other : others) {
        if (other.thread != nullptr) {
            static_cast<void>(::WaitForSingleObject(other.thread, INFINITE));
            static_cast<void>(::CloseHandle(other.thread));
        }
    }
}

}  // namespace velmora
