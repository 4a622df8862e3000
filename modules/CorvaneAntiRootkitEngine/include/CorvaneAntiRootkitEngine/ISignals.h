#pragma once

#include "CorvaneAntiRootkitEngine/IProgress.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/slot.hpp>

#include <string>

namespace CorvaneAntiRootkitEngine {

// What a rootkit scan reports. Every signal is raised synchronously on the thread that runs the scan; a slot that
// does not return holds the scan's polling and listing. Slots may be connected and disconnected from any thread.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    typedef boost::signals2::slot<void(boost::intrusive_ptr<IProgress>)> ProgressChangedSlot;
    // A hidden file or process: the library's first and second text, and the listing's stop flag, false when the
    // slot is called; a slot sets it to end the listing of that kind.
    typedef boost::signals2::slot<void(const std::wstring&, const std::wstring&, bool*)> HiddenObjectFoundSlot;

    // At each poll of a running scan whose file or process check is at work.
    virtual boost::signals2::connection ProgressChanged(const ProgressChangedSlot& slot) = 0;
    // Once per hidden file, after the scan: the path to show, then the path to open.
    virtual boost::signals2::connection HiddenFileFound(const HiddenObjectFoundSlot& slot) = 0;
    // Once per hidden process, after the hidden files: its executable's path, then a path through which its image
    // can still be read.
    virtual boost::signals2::connection HiddenProcessFound(const HiddenObjectFoundSlot& slot) = 0;
};

}  // namespace CorvaneAntiRootkitEngine
