#pragma once

#include "CorvaneAntiMalwareEngine/IScanner.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "OptionsImpl.h"
#include "StoredSettings.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace CorvaneRealTimeProtection {
namespace Detail {

// The advanced scan options and the scan action: the director's get/set pairs over the options object, and the
// copies the scan paths read without touching the database. The flag getters read the database on every call;
// only the setters change the copies, once the value is stored: a value that could not be stored is thrown and acts
// on no scan. The scan action's getter answers the copy: the action in force, as the cleaning uses it.
//
// Threads: the kernel's remote-call threads get and set, the minifilter's workers and the cleaning threads read
// the copies. Each copy is read and written atomically on its own; a scanner may receive flags from before and
// after a concurrent change. The signals fire on the setter's thread after the options lock is released.
class AdvancedSettings {
  public:
    // Takes the options object and loads the copies from it: the scan action, then the five flags in id order.
    void Load(boost::intrusive_ptr<OptionsImpl> options);

    bool ScanArchivedFiles();
    void ScanArchivedFiles(bool enable);
    bool ScanEmails();
    void ScanEmails(bool enable);
    bool DeepScan();
    void DeepScan(bool enable);
    bool SmartScan();
    void SmartScan(bool enable);
    bool ScanBootSectors();
    void ScanBootSectors(bool enable);
    CorvaneAntiMalwareEngine::ScanAction::Enum ScanAction();
    void ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum action);

    // The copies.
    CorvaneAntiMalwareEngine::ScanAction::Enum CurrentScanAction() const;
    bool CurrentScanBootSectors() const;

    // Writes the four scan flags into the scanner's options. An engine setter that refuses is logged and the
    // rest are skipped: the scanner keeps the options it had.
    void SetAdvancedOptions(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& scanner) const;

  private:
    // The option of the row: stored under the row's id, its default when nothing is stored.
    template <class Row>
    bool Get();
    template <class Row>
    void Set(std::atomic<bool>& copy, bool value);

    boost::intrusive_ptr<OptionsImpl> options_;
    std::atomic<std::int32_t> scan_action_{CorvaneAntiMalwareEngine::ScanAction::Disinfect};
    std::atomic<bool> scan_archived_files_{false};
    std::atomic<bool> scan_emails_{false};
    std::atomic<bool> deep_scan_{false};
    std::atomic<bool> smart_scan_{false};
    std::atomic<bool> scan_boot_sectors_{false};
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
