#include "LastError.h"

namespace Firewall {

namespace {
thread_local int32_t lastError = 0;
}

int32_t LastError() { return lastError; }
void SetLastError(int32_t code) { lastError = code; }

}  // namespace Firewall
