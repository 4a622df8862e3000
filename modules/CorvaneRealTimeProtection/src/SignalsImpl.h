/*
 * Implements the module's event hub: listeners subscribe through the overridden methods, and the
 * raising code invokes the public signal members directly. Each method connects the handler to the
 * member of the same name with a lower-case first letter and returns the connection. Raising a
 * signal calls its connected handlers one after another on the raising thread and returns when
 * they are done, so a slow handler holds up whoever raised it.
 */
#pragma once

#include "CorvaneRealTimeProtection/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneRealTimeProtection {
namespace Detail {

// The module's fifteen signals. boost::signals2 guards its slot lists itself, so connecting and raising may
// happen on any threads at once; the raising parts of the module reach the signals directly.
class SignalsImpl : public ISignals {
  public:
    // Handlers return nothing, so a raiser gets no answer from them. An exception thrown by a
    // handler leaves the raising call, and the handlers after it are not run.
    template <typename... Arguments>
    using Signal = boost::signals2::signal<void(Arguments...)>;

    // The returned connection doesn't disconnect when it is destroyed. A listener that may go away
    // before this object must disconnect itself or keep the result in a scoped_connection; the
    // same holds for every method below.
    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return enabled.connect(handler);
    }
    boost::signals2::connection ScanNetworkFiles(const boost::function<void(bool)>& handler) override {
        return scanNetworkFiles.connect(handler);
    }
    boost::signals2::connection ThreatQuarantined(const ThreatHandler& handler) override {
        return threatQuarantined.connect(handler);
    }
    boost::signals2::connection ThreatDisinfected(const ThreatHandler& handler) override {
        return threatDisinfected.connect(handler);
    }
    boost::signals2::connection ThreatDeleted(const ThreatHandler& handler) override {
        return threatDeleted.connect(handler);
    }
    boost::signals2::connection ScanFailed(
        const boost::function<void(CorvaneAntiMalwareEngine::ScanAction::Enum, const boost::filesystem::path&,
                                   const std::wstring&)>& handler) override {
        return scanFailed.connect(handler);
    }
    boost::signals2::connection DetectionNotCleaned(
        const boost::function<void(CorvaneAntiMalwareEngine::ScanAction::Enum, const boost::filesystem::path&,
                                   const std::wstring&, std::uint32_t)>& handler) override {
        return detectionNotCleaned.connect(handler);
    }
    boost::signals2::connection ScanArchivedFiles(const boost::function<void(bool)>& handler) override {
        return scanArchivedFiles.connect(handler);
    }
    boost::signals2::connection ScanEmails(const boost::function<void(bool)>& handler) override {
        return scanEmails.connect(handler);
    }
    boost::signals2::connection DeepScan(const boost::function<void(bool)>& handler) override {
        return deepScan.connect(handler);
    }
    boost::signals2::connection SmartScan(const boost::function<void(bool)>& handler) override {
        return smartScan.connect(handler);
    }
    boost::signals2::connection ScanBootSectors(const boost::function<void(bool)>& handler) override {
        return scanBootSectors.connect(handler);
    }
    boost::signals2::connection ScanActionChanged(
        const boost::function<void(CorvaneAntiMalwareEngine::ScanAction::Enum)>& handler) override {
        return scanActionChanged.connect(handler);
    }
    boost::signals2::connection FileSizeLimit(const boost::function<void(bool)>& handler) override {
        return fileSizeLimit.connect(handler);
    }
    boost::signals2::connection MaxFileSize(const boost::function<void(std::uint64_t)>& handler) override {
        return maxFileSize.connect(handler);
    }

    // Raised by calling the member, so enabled(true) passes true to each handler connected at that
    // time. A handler connected later isn't told the earlier value and must read the current
    // setting itself.
    Signal<bool> enabled;
    Signal<bool> scanNetworkFiles;
    // The path and the text are passed by reference and belong to the raiser. A handler that needs
    // them after it returns, for instance to hand them to another thread, must copy them.
    Signal<const boost::filesystem::path&, const std::wstring&> threatQuarantined;
    Signal<const boost::filesystem::path&, const std::wstring&> threatDisinfected;
    Signal<const boost::filesystem::path&, const std::wstring&> threatDeleted;
    Signal<CorvaneAntiMalwareEngine::ScanAction::Enum, const boost::filesystem::path&, const std::wstring&> scanFailed;
    // Carries the same three values as scanFailed plus a 32-bit number, so a handler written for
    // one doesn't fit the other.
    Signal<CorvaneAntiMalwareEngine::ScanAction::Enum, const boost::filesystem::path&, const std::wstring&,
           std::uint32_t>
        detectionNotCleaned;
    Signal<bool> scanArchivedFiles;
    Signal<bool> scanEmails;
    Signal<bool> deepScan;
    Signal<bool> smartScan;
    Signal<bool> scanBootSectors;
    Signal<CorvaneAntiMalwareEngine::ScanAction::Enum> scanActionChanged;
    Signal<bool> fileSizeLimit;
    Signal<std::uint64_t> maxFileSize;
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
