#pragma once

#include "VendorSdk/Pop3Proxy.h"

#include <string>

namespace EmailProtectionTests {

// What the fake proxy library answers and what it was asked, shared with the test through FakePop3ProxyState.
struct FakePop3ProxyState {
    _BdpStatus initStatus = BDP_SUCCESS;
    std::uint32_t answeredVersion = BdpInterfaceVersion;
    _BdpStatus optionStatus = BDP_SUCCESS;

    int initCalls = 0;
    int optionCalls = 0;
    int cleanupCalls = 0;
    std::uint32_t askedVersion = 0;
    std::uint16_t firstPort = 0;
    std::uint32_t portCount = 0;
    std::string optionName;
    std::uint32_t optionValue = 0;
    BdpICallbacks* callbacks = nullptr;
};

typedef FakePop3ProxyState* (*FakePop3ProxyStateFunction)();

}  // namespace EmailProtectionTests
