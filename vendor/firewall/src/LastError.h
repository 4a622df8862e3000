#pragma once

#include <cstdint>

namespace Firewall {

// The last error of the calling thread (FwGetLastError).
int32_t LastError();
void SetLastError(int32_t code);

}  // namespace Firewall
