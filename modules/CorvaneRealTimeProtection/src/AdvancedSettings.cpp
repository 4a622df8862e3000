/*
 * Keeps the scan flags and the scan action twice: in the settings database behind options_, and in
 * atomic copies that scans read. A setter writes the database and then the copy; the flag getters
 * go to the database, while the action's getter answers the copy. Load fills the copies first, and
 * SetAdvancedOptions hands four of them to a scanner.
 */
#include "AdvancedSettings.h"

#include "Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

#include <utility>

namespace CorvaneRealTimeProtection {
namespace Detail {

namespace Engine = CorvaneAntiMalwareEngine;

// options_ is a plain pointer read without a lock, so Load has to finish before other threads use
// the object. With a null pointer the flags load their row defaults, so smart_scan_ turns from
// false to true, and later setters change the copies alone.
void AdvancedSettings::Load(boost::intrusive_ptr<OptionsImpl> options) {
    options_ = std::move(options);
    // Read from options_ directly, because the ScanAction getter would only answer the copy being
    // filled here.
    scan_action_.exchange(options_ ? options_->ScanAction() : Engine::ScanAction::Disinfect);
    scan_archived_files_.exchange(ScanArchivedFiles());
    scan_emails_.exchange(ScanEmails());
    deep_scan_.exchange(DeepScan());
    smart_scan_.exchange(SmartScan());
    scan_boot_sectors_.exchange(ScanBootSectors());
}

// The row's default goes in first and is the answer when there is no options object.
template <class Row>
bool AdvancedSettings::Get() {
    bool value = Row::DefaultValue();
    if (options_) options_->LoadAdvancedOption(AdvancedOptionOf<Row>(), value);
    return value;
}

// Stored first: a value the store refuses (thrown) changes no scan.
template <class Row>
void AdvancedSettings::Set(std::atomic<bool>& copy, bool value) {
    if (options_) options_->SaveAdvancedOption(AdvancedOptionOf<Row>(), value);
    copy.exchange(value);
}

// The row and the copy in each setter must belong to the same option: a mismatched pair would
// still compile, but store one flag and switch another.
bool AdvancedSettings::ScanArchivedFiles() { return Get<Setting::ScanArchivedFiles>(); }
void AdvancedSettings::ScanArchivedFiles(bool enable) { Set<Setting::ScanArchivedFiles>(scan_archived_files_, enable); }
bool AdvancedSettings::ScanEmails() { return Get<Setting::ScanEmails>(); }
void AdvancedSettings::ScanEmails(bool enable) { Set<Setting::ScanEmails>(scan_emails_, enable); }
bool AdvancedSettings::DeepScan() { return Get<Setting::DeepScan>(); }
void AdvancedSettings::DeepScan(bool enable) { Set<Setting::DeepScan>(deep_scan_, enable); }
bool AdvancedSettings::SmartScan() { return Get<Setting::SmartScan>(); }
void AdvancedSettings::SmartScan(bool enable) { Set<Setting::SmartScan>(smart_scan_, enable); }
bool AdvancedSettings::ScanBootSectors() { return Get<Setting::ScanBootSectors>(); }
void AdvancedSettings::ScanBootSectors(bool enable) { Set<Setting::ScanBootSectors>(scan_boot_sectors_, enable); }

Engine::ScanAction::Enum AdvancedSettings::ScanAction() {
    // The action in force: the copy the cleaning acts on, loaded from the database and changed by the setter.
    return CurrentScanAction();
}

void AdvancedSettings::ScanAction(Engine::ScanAction::Enum action) {
    if (options_) options_->ScanAction(action);
    scan_action_.exchange(action);
}

Engine::ScanAction::Enum AdvancedSettings::CurrentScanAction() const {
    return static_cast<Engine::ScanAction::Enum>(scan_action_.load());
}

bool AdvancedSettings::CurrentScanBootSectors() const { return scan_boot_sectors_.load(); }

// The setters do not reach into scanners, so a changed flag arrives at one only when this runs for
// it afterwards.
void AdvancedSettings::SetAdvancedOptions(const boost::intrusive_ptr<Engine::IScanner>& scanner) const {
    try {
        const boost::intrusive_ptr<Engine::IOptions> options = scanner->Options();
        // Each copy is read once, so the log line shows the very values handed over even if a
        // setter runs meanwhile.
        const bool archives = scan_archived_files_.load();
        const bool emails = scan_emails_.load();
        const bool deep = deep_scan_.load();
        const bool smart = smart_scan_.load();
        options->ScanArchives(archives);
        options->ScanEmail(emails);
        options->DeepScan(deep);
        options->SmartScan(smart);
        CORVANE_RTP_LOG(Logger::LevelDebug, L"set advanced option. scan_archived_files_ = "
                                                << archives << L" scan_emails_ = " << emails << L" deep_scan_ = "
                                                << deep << L" smart_scan_ = " << smart);
    } catch (const boost::exception&) {
        CORVANE_RTP_LOG(Logger::LevelError,
                        L"error. " << StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
