#pragma once

#include "CorvaneAntiRootkitEngine/IOptions.h"

#include <boost/optional/optional.hpp>

namespace CorvaneAntiRootkitEngine {
namespace Detail {

// No lock: set and read on the thread that runs the scan (see IOptions).
template <class Interface>
class OptionsImpl : public Interface {
  public:
    bool ScanFiles() const override;
    void ScanFiles(bool scan) override;
    bool ScanProcesses() const override;
    void ScanProcesses(bool scan) override;
    const std::vector<std::wstring>& ScanPaths() const override;
    void ScanPaths(const std::vector<std::wstring>& paths) override;

  private:
    boost::optional<bool> scanFiles_;
    boost::optional<bool> scanProcesses_;
    std::vector<std::wstring> scanPaths_;
};

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
