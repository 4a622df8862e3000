#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneRealTimeProtection {

// Real-time protection's stored settings. Each setter stores the value and applies it to the minifilter; a value the
// store refuses is thrown (CorvaneCommon::StoreWriteFailed), applied nowhere and announced to no one. The getters
// read the settings database on every call.
//
// The operations the kernel called first keep their places; the others follow them.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // True also when nothing is stored or the settings cannot be read.
    virtual bool Enabled() = 0;
    virtual void Enable(bool enable) = 0;
    // Applied at once, also while protection is off (the getter then still answers false).
    virtual void ScanNetworkFiles(bool scan) = 0;
    // 0 switches the size limit off.
    virtual void MaxFileSize(std::uint64_t size) = 0;

    // False while protection is off.
    virtual bool ScanNetworkFiles() = 0;
    // The minifilter's own options, passed on as they are.
    virtual void FilterOption41(std::int32_t value) = 0;
    // The minifilter's exclusion lists; the ignore list feeds them. Texts go as they are, one call each.
    virtual void EnableExcludePaths(bool enable) = 0;
    virtual void AddExcludePaths(const std::vector<std::wstring>& paths) = 0;
    virtual void DeleteExcludePaths(const std::vector<std::wstring>& paths) = 0;
    virtual void ClearExcludePaths() = 0;
    virtual void EnableExcludeExtensionsLocal(bool enable) = 0;
    virtual void AddExcludeExtensionsLocal(const std::vector<std::wstring>& extensions) = 0;
    virtual void DeleteExcludeExtensionsLocal(const std::vector<std::wstring>& extensions) = 0;
    virtual void ClearExcludeExtensionsLocal() = 0;
    virtual void EnableExcludeExtensionsNet(bool enable) = 0;
    virtual void AddExcludeExtensionsNet(const std::vector<std::wstring>& extensions) = 0;
    virtual void DeleteExcludeExtensionsNet(const std::vector<std::wstring>& extensions) = 0;
    virtual void ClearExcludeExtensionsNet() = 0;
    virtual void AddProtectedProcess(std::int32_t processId) = 0;
    virtual void FilterOption39(std::int32_t value) = 0;
    // Files above the stored maximum are not scanned; switching it on with no maximum stored leaves it off.
    virtual void EnableFileSizeLimit(bool enable) = 0;
    virtual bool FileSizeLimitEnabled() = 0;
    // Bytes, at most 9999 MiB however much is stored; 0 when nothing is.
    virtual std::uint64_t MaxFileSize() = 0;
};

}  // namespace CorvaneRealTimeProtection
