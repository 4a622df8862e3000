// A POP3 proxy library that only records how the module drives it and keeps the callback object, so that the
// tests hand it messages themselves. Built as the library the module loads from its program's folder.

#include "FakePop3Proxy.h"

#include "CorvaneCommon/Visibility.h"

using EmailProtectionTests::FakePop3ProxyState;

namespace {
FakePop3ProxyState state;
}

CORVANE_EXPORT FakePop3ProxyState* FakePop3ProxyStateOf() { return &state; }

CORVANE_EXPORT _BdpStatus BDP_PROXY_INIT_CPP(BdpICallbacks* callbacks, std::uint32_t* version,
                                             const std::uint16_t* ports, std::uint32_t portCount) {
    ++state.initCalls;
    state.askedVersion = *version;
    state.firstPort = portCount ? ports[0] : 0;
    state.portCount = portCount;
    if (state.initStatus != BDP_SUCCESS) return state.initStatus;
    *version = state.answeredVersion;
    state.callbacks = callbacks;
    return BDP_SUCCESS;
}

CORVANE_EXPORT _BdpStatus BDP_PROXY_SET_OPTION(const char* name, const void* value) {
    ++state.optionCalls;
    state.optionName = name;
    state.optionValue = *static_cast<const std::uint32_t*>(value);
    return state.optionStatus;
}

CORVANE_EXPORT void BDP_PROXY_CLEANUP_CPP() {
    ++state.cleanupCalls;
    state.callbacks = nullptr;
}
