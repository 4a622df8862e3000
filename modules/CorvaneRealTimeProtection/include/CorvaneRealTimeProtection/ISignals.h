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
    // A detection the module could not hand to the engine to clean, with the action in force and the owner of its
    // file as the scan found it: under its name the service found another file than the detected one, or none its
    // owner could reach (a name from another mount namespace, a file moved or replaced), or the cleaning queue held
    // all it keeps for that owner (its files stay refused at every open; told once for all of them, with the first
    // file's name). Whom it concerns is its owner, whatever the name leads to now.
    virtual boost::signals2::connection DetectionNotCleaned(
        const boost::function<void(CorvaneAntiMalwareEngine::ScanAction::Enum action,
                                   const boost::filesystem::path& file, const std::wstring& innerObject,
                                   std::uint32_t owner)>& handler) = 0;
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
