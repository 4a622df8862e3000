/*
 * Keeps an atomic count, raised by the constructor and lowered by the destructor; initialized
 * means above zero.
 */
#include "RCF/RcfInitDeinit.h"

#include <atomic>

namespace RCF {
namespace {
std::atomic<int> holders{0};
}

RcfInitDeinit::RcfInitDeinit(const void*) { ++holders; }
RcfInitDeinit::~RcfInitDeinit() { --holders; }
bool RcfInitDeinit::isInitialized() { return holders.load() > 0; }

}  // namespace RCF
