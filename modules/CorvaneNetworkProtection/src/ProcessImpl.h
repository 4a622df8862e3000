#pragma once

#include "CorvaneNetworkProtection/IProcess.h"

namespace CorvaneNetworkProtection {
namespace Detail {

// A program path, unchecked. Not locked: one thread changes it at a time.
class ProcessImpl : public IProcess {
  public:
    const boost::filesystem::path& Path() override { return path_; }
    void Path(const std::wstring& path) override { path_ = path; }

  private:
    boost::filesystem::path path_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
