#pragma once

// What CreateProcessW gets for one start: the start-up block, its list of the only handles the
// child inherits, and the flags that go with them. Apart from StartProcess so that tests can
// hold it to the contract Windows checks and Wine does not (the size member above all).

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

#include "host/host_services.h"

namespace velmora {

class StartupBlock {
public:
    explicit StartupBlock(const ProcessStartRequest& request);
    StartupBlock(const StartupBlock&) = delete;
    StartupBlock& operator=(const StartupBlock&) = delete;
    ~StartupBlock();

    // The system error when the handle list could not be made; nothing may start then.
    [[nodiscard]] DWORD Error() const noexcept { return error_; }
    // What CreateProcessW takes as its start-up information: the extended block's first member.
    [[nodiscard]] STARTUPINFOW* Info() noexcept { return &block_.StartupInfo; }
    [[nodiscard]] const STARTUPINFOEXW& Extended() const noexcept { return block_; }
    // The request's flags, with EXTENDED_STARTUPINFO_PRESENT when there is a handle list.
    [[nodiscard]] DWORD CreationFlags() const noexcept { return creationFlags_; }
    // Inheritance is on only with a list: with none, the child inherits nothing at all.
    [[nodiscard]] BOOL InheritHandles() const noexcept { return listed_.empty() ? FALSE : TRUE; }
    // The handles the attribute list names; the system reads them from here.
    [[nodiscard]] const std::vector<HANDLE>& ListedHandles() const noexcept { return listed_; }
    // The size of the list in bytes, as UpdateProcThreadAttribute was given it: Windows reads
    // that many bytes of handles, so it must cover every one of them.
    [[nodiscard]] SIZE_T ListedBytes() const noexcept { return listedBytes_; }

private:
    STARTUPINFOEXW block_{};
    std::vector<HANDLE> listed_;
    std::vector<unsigned char> attributeStorage_;
    LPPROC_THREAD_ATTRIBUTE_LIST attributes_ = nullptr;
    SIZE_T listedBytes_ = 0;
    DWORD creationFlags_ = 0;
    DWORD error_ = 0;
};

}  // namespace velmora
