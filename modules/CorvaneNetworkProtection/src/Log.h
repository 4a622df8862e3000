#pragma once

#include "Logger/Log.h"

// One log line of the module, under its component name and the writer's qualified function name.
#define CORVANE_NP_LOG(level, ...) CORVANE_LOG(L"CorvaneNetworkProtection", level, __VA_ARGS__)
