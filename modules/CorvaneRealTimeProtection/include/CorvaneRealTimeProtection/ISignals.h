#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/filesystem/path.hpp>
#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneRealTimeProtection {

// Real-time protection's signals. Each operation connects the handler at the back of its signal and returns the
// connection. Handlers run on the thread that made the change or the detection.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // A detection's file and its inner object (empty for the file itself).
    typedef boost::function<void(const boost::filesystem::path& file, const std::wstring& innerObject)> ThreatHandler;

    // Fired with the new state when protection is switched on or off, on the thread that applies the change.
    virtual boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection ScanNetworkFiles(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection ThreatQuarantined(const ThreatHandler& handler) = 0;
    virtual boost::signals2::connection ThreatDisinfected(const ThreatHandler& handler) = 0;
    virtual boost::signals2::connection ThreatDeleted(const ThreatHandler& handler) = 0;
    // The action that could not be carried out, with the detection.
    virtual boost::signals2::connection ScanFailed(
        const boost::function<void(CorvaneAntiMalwareEngine::ScanAction::Enum action,
                                   const boost::filesystem::path& file, const std::wstring& innerObject)>& handler) = 0;
    virtual boost::signals2::connection ScanArchivedFiles(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection ScanEmails(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection DeepScan(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection SmartScan(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection ScanBootSectors(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection ScanActionChanged(
        const boost::function<void(CorvaneAntiMalwareEngine::ScanAction::Enum action)>& handler) = 0;
    virtual boost::signals2::connection FileSizeLimit(const boost::function<void(bool)>& handler) = 0;
    virtual boost::signals2::connection MaxFileSize(const boost::function<void(std::uint64_t)>& handler) = 0;
};

}  // namespace CorvaneRealTimeProtection
