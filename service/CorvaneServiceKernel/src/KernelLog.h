#pragma once

#include "Logger/Log.h"

// A line of an RpcManager operation: the kernel's component name and the operation's qualified name, which a
// thread body shares with the operation that started it.
#define CORVANE_KERNEL_LOG(operation, level, ...) \
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcManager::" operation, level, __VA_ARGS__)
