/*
 * Simulates the web protection director with on/off settings that can be written, read back and
 * listened to. The two options classes hold no values of their own: they pass a setting's name and
 * its signal to one shared FakeSwitches, which stores the value, journals it and then fires the
 * signal. Web and scanner settings thus share one set of names and one journal, so a name must not
 * be used for two different settings. The director owns the journal, the switches and the objects
 * that refer to them, and has to outlive any use of those objects.
 */
#pragma once

// A web protection module for the web protection server object: options and scanner options that keep what they
// are given, record every write in a journal and raise the write's signal as the module does (after every write,
// also of an unchanged value), and a director that may or may not have a malware scanner.

#include "CorvaneWebProtection/IDirector.h"
#include "DllHelper/DllObject.h"
#include "ScanningFakes.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ScanningTests {

namespace Web = CorvaneWebProtection;

// The five bool signals are fired by writes through FakeWebOptions. Nothing in this header fires
// the preset and exclude URL signals, so a test has to call those members itself.
class FakeWebSignals : public Web::ISignals {
  public:
    boost::signals2::connection Enabled(const EnabledSlot& slot) override { return enabled.connect(slot); }
    boost::signals2::connection PhishingDetectionEnabled(const EnabledSlot& slot) override {
        return phishing.connect(slot);
    }
    boost::signals2::connection AdultContentDetectionEnabled(const EnabledSlot& slot) override {
        return adultContent.connect(slot);
    }
    boost::signals2::connection MalwareScannerEnabled(const EnabledSlot& slot) override {
        return malwareScanner.connect(slot);
    }
    boost::signals2::connection MalwareUrlsDetectionEnabled(const EnabledSlot& slot) override {
        return malwareUrls.connect(slot);
    }
    boost::signals2::connection CurrentPresetChanged(const PresetSlot& slot) override {
        return currentPreset.connect(slot);
    }
    boost::signals2::connection PresetAdded(const PresetSlot& slot) override { return presetAdded.connect(slot); }
    boost::signals2::connection PresetRemoved(const PresetSlot& slot) override { return presetRemoved.connect(slot); }
    boost::signals2::connection PresetUpdated(const PresetSlot& slot) override { return presetUpdated.connect(slot); }
    boost::signals2::connection ExcludeUrlsAdded(const ExcludeUrlsAddedSlot& slot) override {
        return urlsAdded.connect(slot);
    }
    boost::signals2::connection ExcludeUrlsDeleted(const ExcludeUrlsDeletedSlot& slot) override {
        return urlsDeleted.connect(slot);
    }
    boost::signals2::connection ExcludeUrlsCleared(const PresetSlot& slot) override {
        return urlsCleared.connect(slot);
    }

    boost::signals2::signal<void(bool)> enabled, phishing, adultContent, malwareScanner, malwareUrls;
    boost::signals2::signal<void(const std::wstring&)> currentPreset, presetAdded, presetRemoved, presetUpdated,
        urlsCleared;
    boost::signals2::signal<void(const std::wstring&, const std::vector<CorvaneParentalControl::ExcludeUrl>&)>
        urlsAdded;
    boost::signals2::signal<void(const std::wstring&, const std::vector<std::uint64_t>&)> urlsDeleted;
};

// Switches by name; all on at first.
class FakeSwitches {
  public:
    FakeSwitches(Journal& journal) : journal_(journal) {}
    // A name that was never written counts as on: Get("DeepScan") is true at first and false after
    // Set stored false. The lookup uses find because operator[] would insert the missing name as
    // false and turn the switch off. A misspelt name is not reported either; it simply reads as
    // on.
    bool Get(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = values_.find(name);
        return found == values_.end() || found->second;
    }
    // Stores, then journals, then fires. Whoever has seen the journal entry, or is called by the
    // signal, can read the new value at once. The name must be the one the matching getter passes
    // to Get, or the write has no visible effect there.
    void Set(const std::string& name, bool value, boost::signals2::signal<void(bool)>& signal) {
        {
            // The lock covers only the map write and is released before the signal fires. Handlers
            // run inside signal(value), and one that calls a getter would lock this non-recursive
            // mutex a second time on the same thread if it were still held.
            std::lock_guard<std::mutex> lock(mutex_);
            values_[name] = value;
        }
        journal_.Add(name + " " + std::to_string(value));
        signal(value);
    }

  private:
    Journal& journal_;
    std::mutex mutex_;
    std::map<std::string, bool> values_;
};

// The switches are independent: turning web protection off leaves PhishingDetectionEnabled() and
// the other getters as they were. Each setter must pair its name with the signal for the same
// setting, since FakeSwitches cannot notice a mismatch.
class FakeWebOptions : public Web::IOptions {
  public:
    FakeWebOptions(FakeSwitches& switches, FakeWebSignals& signals, Journal& journal)
        : switches_(switches), signals_(signals), journal_(journal) {}
    void WebProtectionEnable(bool v) override { switches_.Set("WebProtectionEnable", v, signals_.enabled); }
    bool WebProtectionEnabled() override { return switches_.Get("WebProtectionEnable"); }
    void PhishingDetectionEnable(bool v) override { switches_.Set("PhishingDetectionEnable", v, signals_.phishing); }
    bool PhishingDetectionEnabled() override { return switches_.Get("PhishingDetectionEnable"); }
    void AdultContentDetectionEnable(bool v) override {
        switches_.Set("AdultContentDetectionEnable", v, signals_.adultContent);
    }
    bool AdultContentDetectionEnabled() override { return switches_.Get("AdultContentDetectionEnable"); }
    // No setter here writes this name, so the answer stays true unless a test calls Set on the
    // director's public switches. After AdultContentDetectionEnable(false),
    // AdultContentDetectionEnabled() is false while this is still true, which keeps the two
    // answers distinguishable.
    bool AdultContentDetectionIgnoreWebProtectionEnabled() override { return switches_.Get("AdultContentStored"); }
    void MalwareUrlsDetectionEnable(bool v) override {
        switches_.Set("MalwareUrlsDetectionEnable", v, signals_.malwareUrls);
    }
    bool MalwareUrlsDetectionEnabled() override { return switches_.Get("MalwareUrlsDetectionEnable"); }
    void MalwareScannerEnable(bool v) override { switches_.Set("MalwareScannerEnable", v, signals_.malwareScanner); }
    bool MalwareScannerEnabled() override { return switches_.Get("MalwareScannerEnable"); }
    // Goes to the journal directly, because it is a number and not a switch: CurrentLocale(7) adds
    // "CurrentLocale 7". It is not stored and fires nothing.
    void CurrentLocale(std::int32_t locale) override { journal_.Add("CurrentLocale " + std::to_string(locale)); }
    // Both resets do nothing: switches keep their values, and neither the journal nor a signal
    // shows the call.
    void ResetWebProtection() override {}
    void ResetAdultContentDetection() override {}

  private:
    FakeSwitches& switches_;
    FakeWebSignals& signals_;
    Journal& journal_;
};

class FakeScannerSignals : public Web::IMalwareScannerSignals {
  public:
    boost::signals2::connection MalwareScannerInitialized(const EnabledSlot& slot) override {
        return initialized.connect(slot);
    }
    boost::signals2::connection ScanArchivesEnabled(const EnabledSlot& slot) override { return archives.connect(slot); }
    boost::signals2::connection ScanPackedEnabled(const EnabledSlot& slot) override { return packed.connect(slot); }
    boost::signals2::connection DeepScanEnabled(const EnabledSlot& slot) override { return deep.connect(slot); }
    boost::signals2::connection SmartScanEnabled(const EnabledSlot& slot) override { return smart.connect(slot); }

    // A scanner option write fires one of the last four. Nothing here fires initialized, although
    // Initialized() answers true from the start; a test that needs the event calls the member.
    boost::signals2::signal<void(bool)> initialized, archives, packed, deep, smart;
};

// Uses the same FakeSwitches as the web options, so scanner writes appear in the director's
// journal in sequence with web writes, for example "ScanPacked 0" after "WebProtectionEnable 1".
class FakeScannerOptions : public Web::IMalwareScannerOptions {
  public:
    FakeScannerOptions(FakeSwitches& switches, FakeScannerSignals& signals) : switches_(switches), signals_(signals) {}
    bool ScanPacked() override { return switches_.Get("ScanPacked"); }
    void ScanPacked(bool v) override { switches_.Set("ScanPacked", v, signals_.packed); }
    bool ScanArchives() override { return switches_.Get("ScanArchives"); }
    void ScanArchives(bool v) override { switches_.Set("ScanArchives", v, signals_.archives); }
    bool DeepScan() override { return switches_.Get("DeepScan"); }
    void DeepScan(bool v) override { switches_.Set("DeepScan", v, signals_.deep); }
    bool SmartScan() override { return switches_.Get("SmartScan"); }
    void SmartScan(bool v) override { switches_.Set("SmartScan", v, signals_.smart); }
    void Reset() override {}

  private:
    FakeSwitches& switches_;
    FakeScannerSignals& signals_;
};

class FakeMalwareScanner : public Web::IMalwareScanner {
  public:
    // The signals must be declared above options, since the options take a reference to *signals
    // while being built. The switches belong to the caller and must outlive the scanner.
    explicit FakeMalwareScanner(FakeSwitches& switches)
        : signals(DllHelper::Create<FakeScannerSignals>()),
          options(DllHelper::Create<FakeScannerOptions>(switches, *signals)) {}
    boost::intrusive_ptr<Web::IMalwareScannerSignals> Signals() override { return signals; }
    boost::intrusive_ptr<Web::IMalwareScannerOptions> Options() override { return options; }
    void SetAntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>&) override {}
    bool Initialized() override { return true; }
    // There is never a scanner to take: callers get null, and whatever is handed to PushScanner is
    // ignored.
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> PopScanner() override { return nullptr; }
    void PushScanner(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>&) override {}

    const boost::intrusive_ptr<FakeScannerSignals> signals;
    const boost::intrusive_ptr<FakeScannerOptions> options;
};

class FakeWebProtection : public Web::IDirector {
  public:
    // The initialisers depend on the declaration order below: the switches refer to the journal,
    // the options to the switches, signals and journal, and the scanner to the switches. With
    // withScanner false, MalwareScanner() returns null, but MalwareScannerEnabled() on the options
    // still answers true until it is written, as that switch does not depend on the scanner.
    explicit FakeWebProtection(bool withScanner)
        : switches(journal),
          signals(DllHelper::Create<FakeWebSignals>()),
          options(DllHelper::Create<FakeWebOptions>(switches, *signals, journal)),
          scanner(withScanner ? DllHelper::Create<FakeMalwareScanner>(switches) : nullptr) {}

    boost::intrusive_ptr<Web::ISignals> Signals() override { return signals; }
    boost::intrusive_ptr<Web::IOptions> Options() override { return options; }
    void StartMalwareUrlsUpdater() override {}
    // The engine and anti-phishing setters drop what they are given, so these getters return null
    // even after a set. ParentalControl differs: it keeps the pointer and returns it.
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() override { return nullptr; }
    void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>&) override {}
    boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> AntiPhishing() override { return nullptr; }
    void AntiPhishing(const boost::intrusive_ptr<CorvaneAntiPhishing::IDirector>&) override {}
    boost::intrusive_ptr<CorvaneParentalControl::IDirector> ParentalControl() override { return parentalControl; }
    void ParentalControl(const boost::intrusive_ptr<CorvaneParentalControl::IDirector>& director) override {
        parentalControl = director;
    }
    boost::intrusive_ptr<Web::IMalwareScanner> MalwareScanner() override { return scanner; }
    bool MalwareUrlsInitialized() override { return true; }
    void ResetWebProtection() override {}
    void ResetAdultContentDetection() override {}

    Journal journal;
    FakeSwitches switches;
    const boost::intrusive_ptr<FakeWebSignals> signals;
    const boost::intrusive_ptr<FakeWebOptions> options;
    const boost::intrusive_ptr<FakeMalwareScanner> scanner;
    // Null until a test or the code under test sets it. Holding it here shares ownership, so the
    // object lives at least as long as the director unless it is replaced.
    boost::intrusive_ptr<CorvaneParentalControl::IDirector> parentalControl;
};

}  // namespace ScanningTests
