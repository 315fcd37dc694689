/*
 * Gives the host's handles and argument storage owners that return them to the host on
 * destruction. A move empties its source, so each resource goes back once, and the host must
 * outlive both kinds of owner. Apart from these, a folder's lock name is worked out here, and work
 * is run in numbered turns.
 */
#include "host/host_services.h"

#include <utility>

#include "host/folder_path.h"

namespace velmora {

UniqueHostHandle::UniqueHostHandle(HostServices& host, NativeHandle handle) noexcept : host_(&host), handle_(handle) {}

UniqueHostHandle::UniqueHostHandle(UniqueHostHandle&& other) noexcept
    : host_(other.host_), handle_(std::exchange(other.handle_, nullptr)) {}

UniqueHostHandle& UniqueHostHandle::operator=(UniqueHostHandle&& other) noexcept {
    if (this != &other) {
        // The handle held so far is closed before it is overwritten, or it would leak. Without the
        // test for self-assignment, this would close the very handle being kept.
        Reset();
        host_ = other.host_;
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

UniqueHostHandle::~UniqueHostHandle() {
    Reset();
}

void UniqueHostHandle::Reset() noexcept {
    if (handle_ != nullptr && host_ != nullptr) {
        host_->CloseHandle(handle_);
    }
    // Once null, a second Reset or the destructor closes nothing.
    handle_ = nullptr;
}

ArgumentVector::ArgumentVector(HostServices& host, void* storage, std::vector<std::wstring_view> arguments) noexcept
    : host_(&host), storage_(storage), arguments_(std::move(arguments)) {}

ArgumentVector::ArgumentVector(ArgumentVector&& other) noexcept
    : host_(other.host_),
      storage_(std::exchange(other.storage_, nullptr)),
      arguments_(std::exchange(other.arguments_, {})) {}

ArgumentVector& ArgumentVector::operator=(ArgumentVector&& other) noexcept {
    if (this != &other) {
        Release();
        host_ = other.host_;
        storage_ = std::exchange(other.storage_, nullptr);
        // The source is left with no views, as it no longer owns the storage they point into.
        arguments_ = std::exchange(other.arguments_, {});
    }
    return *this;
}

ArgumentVector::~ArgumentVector() {
    Release();
}

void ArgumentVector::Release() noexcept {
    // The views point into the host's storage, so they go first.
    arguments_.clear();
    if (storage_ != nullptr && host_ != nullptr) {
        host_->ReleaseArguments(storage_);
    }
    storage_ = nullptr;
}

std::wstring LockNameOfFolder(HostServices& host, std::wstring_view prefix, std::wstring_view folder) {
    // Both the identity and the fallback hash use the adjusted folder, so "X:" stands for the
    // drive's root and not for the process's current folder there.
    const std::wstring place = FolderToStandIn(folder);
    return FolderLockName(prefix, place, host.IdentityOf(place));
}

}  // namespace velmora

namespace velmora {

// Runs the turns one after another on the calling thread, from 0 to count - 1, so `work` must not
// wait for a later turn. A count of 0 does nothing.
void HostServices::RunWorkers(unsigned count, const std::function<void(unsigned)>& work) {
    for (unsigned i = 0; i < count; ++i) {
        work(i);
    }
}

}  // namespace velmora
