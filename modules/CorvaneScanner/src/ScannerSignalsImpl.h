/*
 * Passes scanner events from the code that raises them to whatever slots are connected. Callers
 * that hold only the interface can subscribe through the overrides, while raising needs this
 * concrete type, whose signals are public. A raise runs the connected slots one after another on
 * the raising thread and returns when they are finished, so a slow slot holds up the raiser. The
 * signals are independent of one another: nothing here orders them or replays an earlier event to
 * a slot connected later.
 */
#pragma once

#include "CorvaneScanner/IScannerSignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneScanner {
namespace Detail {

// The scanner's eighteen signals. The module raises them by calling the members directly; each signal carries its
// own mutex, so slots may be connected and disconnected from any thread, also while one is raised.
template <class Interface>
class ScannerSignalsImpl : public Interface {
  public:
    // The returned connection does not disconnect when it is destroyed. A subscriber that may go
    // away before this object must call disconnect, hold a scoped_connection or track its lifetime
    // in the slot. Connecting the same slot twice gives two connections, and one raise then calls
    // it twice.
    boost::signals2::connection ConfigurationChanged(const typename Interface::ScanTypeSlot& slot) override {
        return configurationChanged.connect(slot);
    }
    boost::signals2::connection ScannerBusy(const typename Interface::EventSlot& slot) override {
        return scannerBusy.connect(slot);
    }
    boost::signals2::connection ScanStarted(const typename Interface::StartedSlot& slot) override {
        return scanStarted.connect(slot);
    }
    boost::signals2::connection ScanProgressChanged(const typename Interface::ProgressSlot& slot) override {
        return scanProgressChanged.connect(slot);
    }
    boost::signals2::connection ScanPaused(const typename Interface::EventSlot& slot) override {
        return scanPaused.connect(slot);
    }
    boost::signals2::connection ScanResumed(const typename Interface::EventSlot& slot) override {
        return scanResumed.connect(slot);
    }
    boost::signals2::connection ScanStopped(const typename Interface::ReportSlot& slot) override {
        return scanStopped.connect(slot);
    }
    boost::signals2::connection ScanDone(const typename Interface::ReportSlot& slot) override {
        return scanDone.connect(slot);
    }
    boost::signals2::connection ScanFailed(const typename Interface::FailedSlot& slot) override {
        return scanFailed.connect(slot);
    }
    boost::signals2::connection ScanReseted(const typename Interface::EventSlot& slot) override {
        return scanReseted.connect(slot);
    }
    boost::signals2::connection ScanPathsAdded(const typename Interface::PathsAddedSlot& slot) override {
        return scanPathsAdded.connect(slot);
    }
    boost::signals2::connection ScanPathsDeleted(const typename Interface::PathsDeletedSlot& slot) override {
        return scanPathsDeleted.connect(slot);
    }
    boost::signals2::connection ScanPathsCleared(const typename Interface::ScanTypeSlot& slot) override {
        return scanPathsCleared.connect(slot);
    }
    boost::signals2::connection ThreatDetected(const typename Interface::EventSlot& slot) override {
        return threatDetected.connect(slot);
    }

    // A raise with no slots connected does nothing. An exception thrown by a slot reaches the
    // raiser, and the slots after it are not called.
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum)> configurationChanged;
    boost::signals2::signal<void()> scannerBusy;
    boost::signals2::signal<void(CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum)> scanStarted;
    // Passed by value, so a slot may keep its copy of the pointer and the progress object stays
    // alive after the raise.
    boost::signals2::signal<void(boost::intrusive_ptr<IProgress>)> scanProgressChanged;
    boost::signals2::signal<void()> scanPaused;
    boost::signals2::signal<void()> scanResumed;
    // Has the same signature as scanDone, so one slot fits both but cannot tell from its argument
    // which of them was raised.
    boost::signals2::signal<void(std::uint64_t)> scanStopped;
    boost::signals2::signal<void(std::uint64_t)> scanDone;
    // The text is passed by reference; a slot that needs it after returning must copy it.
    boost::signals2::signal<void(std::uint64_t, const std::wstring&)> scanFailed;
    boost::signals2::signal<void()> scanReseted;
    // The User variants have signals of their own: a slot connected here is not called when
    // configurationChanged is raised, nor the other way round.
    boost::signals2::connection UserConfigurationChanged(const typename Interface::UserScanTypeSlot& slot) override {
        return userConfigurationChanged.connect(slot);
    }
    boost::signals2::connection UserScanPathsAdded(const typename Interface::UserPathsAddedSlot& slot) override {
        return userScanPathsAdded.connect(slot);
    }
    boost::signals2::connection UserScanPathsDeleted(const typename Interface::UserPathsDeletedSlot& slot) override {
        return userScanPathsDeleted.connect(slot);
    }
    boost::signals2::connection UserScanPathsCleared(const typename Interface::UserScanTypeSlot& slot) override {
        return userScanPathsCleared.connect(slot);
    }

    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum, std::uint32_t)> userConfigurationChanged;
    // The slots share the raiser's vector without a copy, so it must stay unchanged until the
    // raise returns.
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum, std::uint32_t, const std::vector<ScanPath>&)>
        userScanPathsAdded;
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum, std::uint32_t, const std::vector<std::uint64_t>&)>
        userScanPathsDeleted;
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum, std::uint32_t)> userScanPathsCleared;
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum, const std::vector<ScanPath>&)> scanPathsAdded;
    // Carries numbers where scanPathsAdded carries whole ScanPath values, so a slot that needs
    // more than the number must have kept it beforehand.
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum, const std::vector<std::uint64_t>&)> scanPathsDeleted;
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum)> scanPathsCleared;
    boost::signals2::signal<void()> threatDetected;
};

}  // namespace Detail
}  // namespace CorvaneScanner
