#pragma once

#include <memory>
#include <string>

#include "host/host_services.h"

namespace velmora {

// Opens a file through the C runtime in binary mode; null when it cannot be opened.
[[nodiscard]] std::unique_ptr<ByteStream> OpenFileByteStream(const std::wstring& path);

}  // namespace velmora
