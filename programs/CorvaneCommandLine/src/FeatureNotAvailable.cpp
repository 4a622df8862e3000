/*
 * Gives the exception a fixed text, a literal that stays valid after the exception is gone.
 */
#include "FeatureNotAvailable.h"

namespace CorvaneCommandLine {

const char* FeatureNotAvailable::what() const noexcept { return "the feature is not available in this build"; }

}  // namespace CorvaneCommandLine
