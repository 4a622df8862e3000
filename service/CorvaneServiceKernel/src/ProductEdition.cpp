/*
 * Returns a value compiled in, so changing it takes a rebuild.
 */
#include "ProductEdition.h"

namespace CorvaneServiceKernel {

std::int32_t ProductEdition() { return CORVANE_PRODUCT_EDITION; }

}  // namespace CorvaneServiceKernel
