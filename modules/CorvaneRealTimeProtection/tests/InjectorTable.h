#pragma once

#include "GzfltFunctions.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace RealTimeProtectionTests {

// One option call the module made, as the minifilter received it.
struct OptionCall {
    std::uint32_t id = 0;
    std::uint64_t value = 0;   // the set-option entry's value
    std::wstring text;         // the variable-length entry's text, up to its NUL
    std::uint32_t length = 0;  // and its byte length
    bool variableLength = false;

    std::string ToString() const;
};

// The injector build of the minifilter library, loaded by path and initialised as the module does, behind a table
// that records every option call in order before passing it on. One at a time per process.
class InjectorTable {
  public:
    InjectorTable();
    ~InjectorTable();
    InjectorTable(const InjectorTable&) = delete;
    InjectorTable& operator=(const InjectorTable&) = delete;

    // The table as the director holds it: a strong holder that frees nothing.
    CorvaneRealTimeProtection::Detail::GzfltFunctionsPtr Shared();
    std::vector<std::string> Calls() const;
    void ClearCalls();
    // The next call of the table's entry (2 to 14) answers the status without taking effect.
    void FailNext(std::uint32_t entry, std::int32_t status);
    // The entries of a list option, as the library keeps them.
    std::vector<std::string> List(std::uint32_t option);

    void Record(const OptionCall& call);
    _GZFLT_FUNCTIONS* Inner() const { return inner_; }

  private:
    void* library_ = nullptr;
    _GZFLT_FUNCTIONS* inner_ = nullptr;
    _GZFLT_FUNCTIONS recording_{};
    mutable std::mutex mutex_;
    std::vector<OptionCall> calls_;
};

}  // namespace RealTimeProtectionTests
