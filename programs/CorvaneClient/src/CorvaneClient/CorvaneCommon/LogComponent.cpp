/*
 * Keeps one process-wide pointer to the log component's name. Only the pointer is stored, so the
 * text must outlive every later log call.
 */
#include "CorvaneClient/CorvaneCommon/LogComponent.h"

#include <atomic>

namespace CorvaneCommon {
namespace {

std::atomic<const wchar_t*>& Component() {
    static std::atomic<const wchar_t*> component{L"CorvaneDesktop"};
    return component;
}

}  // namespace

const wchar_t* LogComponent() { return Component().load(std::memory_order_acquire); }

void SetLogComponent(const wchar_t* component) { Component().store(component, std::memory_order_release); }

}  // namespace CorvaneCommon
