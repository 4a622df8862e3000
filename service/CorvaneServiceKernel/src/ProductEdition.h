#pragma once

#include <cstdint>

namespace CorvaneServiceKernel {

// The product edition code the kernel sends with the notice and promotion checks: the build setting
// CORVANE_PRODUCT_EDITION (2 unless the packaging says otherwise). The one place the kernel reads it.
std::int32_t ProductEdition();

}  // namespace CorvaneServiceKernel
