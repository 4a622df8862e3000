#include "InjectorTable.h"

#include "GzfltInjector.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <dlfcn.h>

namespace RealTimeProtectionTests {

namespace {

InjectorTable* current = nullptr;

std::int32_t RecordingSetOption(std::uint32_t option, std::uint64_t value) {
    OptionCall call;
    call.id = option;
    call.value = value;
    current->Record(call);
    return current->Inner()->SetOption(option, value);
}

std::int32_t RecordingSetOptionData(std::uint32_t option, const void* data, std::uint32_t length) {
    OptionCall call;
    call.id = option;
    call.variableLength = true;
    call.length = length;
    call.text = StringHelper::FromUtf16(static_cast<const char16_t*>(data), length / sizeof(char16_t));
    current->Record(call);
    return current->Inner()->SetOptionData(option, data, length);
}

template <typename T>
T Bind(void* library, const char* name) {
    void* symbol = ::dlsym(library, name);
    if (!symbol) throw std::runtime_error(std::string("no entry point ") + name);
    return reinterpret_cast<T>(symbol);
}

}  // namespace

std::string OptionCall::ToString() const {
    if (!variableLength) return std::to_string(id) + "=" + std::to_string(value);
    return std::to_string(id) + " " + StringHelper::ToNarrow(text) + " (" + std::to_string(length) + ")";
}

InjectorTable::InjectorTable() {
    library_ = ::dlopen(GZFLT_INJECTOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library_) throw std::runtime_error(::dlerror());
    if (Bind<GzfltModuleInit_t>(library_, "module_init")(&inner_) != 0) throw std::runtime_error("module_init");
    recording_ = *inner_;
    recording_.SetOption = &RecordingSetOption;
    recording_.SetOptionData = &RecordingSetOptionData;
    current = this;
}

InjectorTable::~InjectorTable() {
    current = nullptr;
    Bind<GzfltModuleCleanup_t>(library_, "module_cleanup")();
    ::dlclose(library_);
}

CorvaneRealTimeProtection::Detail::GzfltFunctionsPtr InjectorTable::Shared() {
    return CorvaneRealTimeProtection::Detail::GzfltFunctionsPtr(&recording_, [](_GZFLT_FUNCTIONS*) {});
}

void InjectorTable::Record(const OptionCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

std::vector<std::string> InjectorTable::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> calls;
    for (const OptionCall& call : calls_) calls.push_back(call.ToString());
    return calls;
}

void InjectorTable::ClearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void InjectorTable::FailNext(std::uint32_t entry, std::int32_t status) {
    Bind<GzfltInjector_FailNext_t>(library_, "GzfltInjector_FailNext")(entry, status);
}

std::vector<std::string> InjectorTable::List(std::uint32_t option) {
    std::string buffer(65536, '\0');
    const std::int32_t count = Bind<GzfltInjector_ReadList_t>(library_, "GzfltInjector_ReadList")(
        option, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    std::vector<std::string> entries;
    const char* next = buffer.c_str();
    for (std::int32_t i = 0; i < count; ++i, next += entries.back().size() + 1) entries.emplace_back(next);
    return entries;
}

}  // namespace RealTimeProtectionTests
