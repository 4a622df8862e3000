#pragma once

#include "CorvaneAvcEngine/ExploitAction.h"
#include "CorvaneAvcEngine/Settings.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/filesystem/path.hpp>
#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneAvcEngine {

// Behaviour monitoring's signals. Each operation connects the handler at the back of its signal and returns the
// connection. Handlers run on the thread that made the change or the detection.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // An exploit seen in a running program: the process it was seen in, the program's image, the exploit's name,
    // the module exploited and the module blamed for it, whether the program was exploited and whether it is
    // vulnerable, and what was done about it.
    typedef void ExploitAlertSignature(std::uint32_t processId, const boost::filesystem::path& image,
                                       const std::wstring& exploitName, const boost::filesystem::path& exploitedModule,
                                       const boost::filesystem::path& blamedModule, bool exploited, bool vulnerable,
                                       ExploitAction::Enum action);
    // An infected program that was stopped: its process id and image.
    typedef void InfectedProcessKilledSignature(std::uint32_t processId, const boost::filesystem::path& image);

    // Fired with the new state whenever the switch changes, and only then (CorvaneAvcEngine/Settings.h, named after
    // its Announce).
    CORVANE_AVCENGINE_SETTINGS(CORVANE_SETTING_SIGNALS, _)
    virtual boost::signals2::connection ExploitAlert(const boost::function<ExploitAlertSignature>& handler) = 0;
    virtual boost::signals2::connection InfectedProcessKilled(
        const boost::function<InfectedProcessKilledSignature>& handler) = 0;
};

}  // namespace CorvaneAvcEngine
