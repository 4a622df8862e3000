/*
 * Stands in for the real-time protection director, so a test can check which calls reach it and
 * with what values. The director creates one signals object and one options object and hands out
 * the same two for its whole life, so a handler connected through Signals() is reached when the
 * test fires the matching public signal. Setters of the options and of the director write to one
 * journal, which keeps their relative order. Enable is the one setter that also fires a signal;
 * the others leave that to the test, and of them ScanAction alone changes what its getter answers.
 */
#pragma once

// A real-time protection module for its server object and the notification center: records every setter with its
// value in a journal, answers the getters with values no default has (the switch and the scan action: the last one
// set, on and QuarMove before), raises its switch's signal when switched and every signal when the test says so.

#include "CorvaneRealTimeProtection/IDirector.h"
#include "DllHelper/DllObject.h"
#include "ScanningFakes.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ScanningTests {
namespace RealTimeProtectionFakes {

typedef CorvaneAntiMalwareEngine::ScanAction Action;
typedef boost::signals2::signal<void(bool)> Switch;
typedef boost::signals2::signal<void(const boost::filesystem::path&, const std::wstring&)> Threat;

// The overrides connect the handler to a public signal and return the connection, so the caller
// can disconnect again. A test fires one by calling the member, for example archives(true); the
// connected handlers then run inside that call, on the thread that made it.
class FakeRealTimeProtectionSignals : public CorvaneRealTimeProtection::ISignals {
  public:
    boost::signals2::connection Enabled(const boost::function<void(bool)>& h) override { return enabled.connect(h); }
    boost::signals2::connection ScanNetworkFiles(const boost::function<void(bool)>& h) override {
        return scanNetworkFiles.connect(h);
    }
    boost::signals2::connection ThreatQuarantined(const ThreatHandler& h) override { return quarantined.connect(h); }
    boost::signals2::connection ThreatDisinfected(const ThreatHandler& h) override { return disinfected.connect(h); }
    boost::signals2::connection ThreatDeleted(const ThreatHandler& h) override { return deleted.connect(h); }
    boost::signals2::connection ScanFailed(
        const boost::function<void(Action::Enum, const boost::filesystem::path&, const std::wstring&)>& h) override {
        return scanFailed.connect(h);
    }
    boost::signals2::connection DetectionNotCleaned(
        const boost::function<void(Action::Enum, const boost::filesystem::path&, const std::wstring&, std::uint32_t)>&
            h) override {
        return notCleaned.connect(h);
    }
    boost::signals2::connection ScanArchivedFiles(const boost::function<void(bool)>& h) override {
        return archives.connect(h);
    }
    boost::signals2::connection ScanEmails(const boost::function<void(bool)>& h) override { return emails.connect(h); }
    boost::signals2::connection DeepScan(const boost::function<void(bool)>& h) override { return deep.connect(h); }
    boost::signals2::connection SmartScan(const boost::function<void(bool)>& h) override { return smart.connect(h); }
    boost::signals2::connection ScanBootSectors(const boost::function<void(bool)>& h) override {
        return bootSectors.connect(h);
    }
    boost::signals2::connection ScanActionChanged(const boost::function<void(Action::Enum)>& h) override {
        return actionChanged.connect(h);
    }
    boost::signals2::connection FileSizeLimit(const boost::function<void(bool)>& h) override {
        return sizeLimit.connect(h);
    }
    boost::signals2::connection MaxFileSize(const boost::function<void(std::uint64_t)>& h) override {
        return maxSize.connect(h);
    }

    // Apart from enabled, which Enable fires as well, these stay silent until a test calls them:
    // ScanEmails(false) on the director does not fire emails.
    Switch enabled, scanNetworkFiles, archives, emails, deep, smart, bootSectors, sizeLimit;
    Threat quarantined, disinfected, deleted;
    boost::signals2::signal<void(Action::Enum, const boost::filesystem::path&, const std::wstring&)> scanFailed;
    boost::signals2::signal<void(Action::Enum, const boost::filesystem::path&, const std::wstring&, std::uint32_t)>
        notCleaned;
    boost::signals2::signal<void(Action::Enum)> actionChanged;
    boost::signals2::signal<void(std::uint64_t)> maxSize;
};

// Records every setter with its value and answers the getters with values no default has; the switch is kept and
// raised as the module does.
class FakeRealTimeProtectionOptions : public CorvaneRealTimeProtection::IOptions {
  public:
    // Keeps plain references, so the journal and the signals must outlive this object. Code that
    // holds on to the options pointer must therefore not use it after the director is gone.
    FakeRealTimeProtectionOptions(Journal& journal, FakeRealTimeProtectionSignals& signals)
        : journal_(journal), signals_(signals) {}
    bool Enabled() override { return enabled; }
    // The signal comes last because handlers run inside the call: one that reads Enabled() must
    // already get v. There is no check for an unchanged value, so Enable(true) on a fresh object
    // still journals "Enable 1" and fires once.
    void Enable(bool v) override {
        journal_.Add("Enable " + std::to_string(v));
        enabled = v;
        signals_.enabled(v);
    }
    // A bool reaches std::to_string as an int, so false is journalled as "ScanNetworkFiles 0". The
    // value is not kept: the getter goes on answering true.
    void ScanNetworkFiles(bool v) override { journal_.Add("ScanNetworkFiles " + std::to_string(v)); }
    void MaxFileSize(std::uint64_t v) override { journal_.Add("MaxFileSize " + std::to_string(v)); }
    bool ScanNetworkFiles() override { return true; }
    // The overrides with an empty body, here and below, leave no journal entry, so a test cannot
    // tell from the journal whether they were called.
    void FilterOption41(std::int32_t) override {}
    void EnableExcludePaths(bool) override {}
    void AddExcludePaths(const std::vector<std::wstring>&) override {}
    void DeleteExcludePaths(const std::vector<std::wstring>&) override {}
    void ClearExcludePaths() override {}
    void EnableExcludeExtensionsLocal(bool) override {}
    void AddExcludeExtensionsLocal(const std::vector<std::wstring>&) override {}
    void DeleteExcludeExtensionsLocal(const std::vector<std::wstring>&) override {}
    void ClearExcludeExtensionsLocal() override {}
    void EnableExcludeExtensionsNet(bool) override {}
    void AddExcludeExtensionsNet(const std::vector<std::wstring>&) override {}
    void DeleteExcludeExtensionsNet(const std::vector<std::wstring>&) override {}
    void ClearExcludeExtensionsNet() override {}
    void AddProtectedProcess(std::int32_t) override {}
    void FilterOption39(std::int32_t) override {}
    void EnableFileSizeLimit(bool v) override { journal_.Add("EnableFileSizeLimit " + std::to_string(v)); }
    bool FileSizeLimitEnabled() override { return true; }
    // Larger than 32 bits can hold: cut to 32 bits it would read 3197704724, so a narrowing on the
    // way to the reader shows up in a comparison.
    std::uint64_t MaxFileSize() override { return 123456789012ull; }

    // Atomic, so a test may read or set it while another thread is in Enable. Setting it directly
    // skips both the journal and the signal.
    std::atomic<bool> enabled{true};

  private:
    Journal& journal_;
    FakeRealTimeProtectionSignals& signals_;
};

class FakeRealTimeProtection : public CorvaneRealTimeProtection::IDirector {
  public:
    // Members are initialised in the order they are declared, not in the order written here. The
    // journal and signals must stay declared above options, because the options bind references to
    // both while they are being built.
    FakeRealTimeProtection()
        : signals(DllHelper::Create<FakeRealTimeProtectionSignals>()),
          options(DllHelper::Create<FakeRealTimeProtectionOptions>(journal, *signals)) {}
    boost::intrusive_ptr<CorvaneRealTimeProtection::ISignals> Signals() override { return signals; }
    boost::intrusive_ptr<CorvaneRealTimeProtection::IOptions> Options() override { return options; }
    // This setter and the four below it only journal. SmartScan(true) adds "SmartScan 1", yet
    // SmartScan() still answers false and no signal fires; a test that needs the change announced
    // fires signals->smart itself.
    void SmartScan(bool v) override { journal.Add("SmartScan " + std::to_string(v)); }
    void DeepScan(bool v) override { journal.Add("DeepScan " + std::to_string(v)); }
    void ScanEmails(bool v) override { journal.Add("ScanEmails " + std::to_string(v)); }
    void ScanBootSectors(bool v) override { journal.Add("ScanBootSectors " + std::to_string(v)); }
    void ScanArchivedFiles(bool v) override { journal.Add("ScanArchivedFiles " + std::to_string(v)); }
    // The value first: a test that saw the journal's entry reads the getter at once.
    void ScanAction(Action::Enum v) override {
        action = v;
        // The enum value is written as its number, not its name, so an expected entry is best
        // built with std::to_string from the same enum value.
        journal.Add("ScanAction " + std::to_string(v));
    }
    void Stop() override {}
    void Join() override {}
    bool ScanArchivedFiles() override { return true; }
    bool ScanEmails() override { return true; }
    bool DeepScan() override { return true; }
    bool SmartScan() override { return false; }
    bool ScanBootSectors() override { return true; }
    Action::Enum ScanAction() override { return action; }

    Journal journal;
    std::atomic<Action::Enum> action{Action::QuarMove};
    // The const pointers cannot be reseated, so the object a test fires on is the one that was
    // given out by Signals(). The concrete type is kept here because the interface does not show
    // the signal members.
    const boost::intrusive_ptr<FakeRealTimeProtectionSignals> signals;
    const boost::intrusive_ptr<FakeRealTimeProtectionOptions> options;
};

}  // namespace RealTimeProtectionFakes

using RealTimeProtectionFakes::FakeRealTimeProtection;
using RealTimeProtectionFakes::FakeRealTimeProtectionOptions;
using RealTimeProtectionFakes::FakeRealTimeProtectionSignals;

}  // namespace ScanningTests
