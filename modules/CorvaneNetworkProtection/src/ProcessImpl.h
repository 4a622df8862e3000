#pragma once

#include "CorvaneNetworkProtection/IProcess.h"

#include <string>

namespace CorvaneNetworkProtection {
namespace Detail {

// A program path, kept as given. Not locked: one thread changes it at a time.
class ProcessImpl : public IProcess {
  public:
    std::wstring Path() override { return path_; }
    void Path(const std::wstring& path) override { path_ = path; }

  private:
    std::wstring path_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
