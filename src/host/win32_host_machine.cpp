// The Win32 host's word of the player's machine, for a report: memory, free space, the main screen
// and the graphics cards with their drivers. user32, gdi32 and advapi32 are loaded only when a
// report asks.
#include "host/win32_host_services.h"

// First: it brings <windows.h> in as this file wants it, and the helpers the host's files share.
#include "host/win32_host_internal.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "host/ascii_case.h"

namespace velmora {
namespace {

using MetricsFunction = int(WINAPI*)(int);
using GetDcFunction = HDC(WINAPI*)(HWND);
using ReleaseDcFunction = int(WINAPI*)(HWND, HDC);
using DeviceCapsFunction = int(WINAPI*)(HDC, int);
using EnumDisplayDevicesFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, PDISPLAY_DEVICEW, DWORD);
using RegGetValueFunction = LONG(WINAPI*)(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID, LPDWORD);

// A card's driver version, from the driver key its device names ("\Registry\Machine\System\…");
// empty where it cannot be read.
std::wstring DriverVersion(const wchar_t* deviceKey) {
    constexpr std::wstring_view kMachinePrefix = L"\\Registry\\Machine\\";
    const std::wstring_view key = deviceKey;
    if (key.size() <= kMachinePrefix.size() || !EqualsIgnoringAsciiCase(key.substr(0, kMachinePrefix.size()), kMachinePrefix)) {
        return {};
    }
    const auto read = LoadSystemFunction<RegGetValueFunction>(L"advapi32.dll", "RegGetValueW");
    wchar_t version[64] = {};
    DWORD size = sizeof(version);
    const std::wstring path(key.substr(kMachinePrefix.size()));
    if (!read || read(HKEY_LOCAL_MACHINE, path.c_str(), L"DriverVersion", RRF_RT_REG_SZ, nullptr, version, &size) !=
                     ERROR_SUCCESS) {
        return {};
    }
    version[std::size(version) - 1] = L'\0';
    return version;
}

// The main screen in pixels and its scale, as a program that knows the scale sees them.
void ReadScreen(MachineFacts& facts) {
    const auto metrics = LoadSystemFunction<MetricsFunction>(L"user32.dll", "GetSystemMetrics");
    const auto getDc = LoadSystemFunction<GetDcFunction>(L"user32.dll", "GetDC");
    const auto releaseDc = LoadSystemFunction<ReleaseDcFunction>(L"user32.dll", "ReleaseDC");
    const auto caps = LoadSystemFunction<DeviceCapsFunction>(L"gdi32.dll", "GetDeviceCaps");
    if (metrics) {
        const int width = metrics(SM_CXSCREEN);
        const int height = metrics(SM_CYSCREEN);
        if (width > 0 && height > 0) {
            facts.screen = std::pair<unsigned, unsigned>(static_cast<unsigned>(width), static_cast<unsigned>(height));
        }
    }
    if (getDc && releaseDc && caps) {
        if (const HDC screen = getDc(nullptr); screen != nullptr) {
            const int dpi = caps(screen, LOGPIXELSX);
            if (dpi > 0) {
                facts.scale = static_cast<unsigned>(dpi * 100 / 96);
            }
            static_cast<void>(releaseDc(nullptr, screen));
        }
    }
}

void ReadAdapters(MachineFacts& facts) {
    const auto enumerate = LoadSystemFunction<EnumDisplayDevicesFunction>(L"user32.dll", "EnumDisplayDevicesW");
    if (!enumerate) {
        return;
    }
    for (DWORD index = 0; index < 16; ++index) {
        DISPLAY_DEVICEW device{};
        device.cb = sizeof(device);
        if (!enumerate(nullptr, index, &device, 0)) {
            break;
        }
        device.DeviceString[std::size(device.DeviceString) - 1] = L'\0';
        device.DeviceKey[std::size(device.DeviceKey) - 1] = L'\0';
        std::wstring name = device.DeviceString;
        if (const auto version = DriverVersion(device.DeviceKey); !name.empty() && !version.empty()) {
            name += L", controlador " + version;
        }
        // Each card once, though it drives several screens; a mirroring driver is no card.
        if (!name.empty() && (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) == 0 &&
            std::find(facts.adapters.begin(), facts.adapters.end(), name) == facts.adapters.end()) {
            facts.adapters.push_back(name);
        }
    }
}

}  // namespace

MachineFacts Win32HostServices::MachineFactsFor(const std::wstring& folder) {
    MachineFacts facts;
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    if (::GlobalMemoryStatusEx(&memory)) {
        facts.memoryTotal = memory.ullTotalPhys;
        facts.memoryAvailable = memory.ullAvailPhys;
    }
    ULARGE_INTEGER available{};
    if (::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
        facts.diskFree = available.QuadPart;
    }
    ReadScreen(facts);
    ReadAdapters(facts);
    return facts;
}

}  // namespace velmora
