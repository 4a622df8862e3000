#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class IScanComputerDefinitionsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanComputerDefinitionsBase() = default;
    virtual boost::signals2::connection Ready(const Slot& slot) = 0;
    virtual boost::signals2::connection ScanComputerClick(const Slot& slot) = 0;
    virtual boost::signals2::connection BackClick(const Slot& slot) = 0;
    virtual boost::signals2::connection CheckForUpdatesClick(const Slot& slot) = 0;
};

// Page "ScanComputerDefinitions": the installed definitions, a running update, and the automatic update's
// switch and interval, controls of the scheduler's settings by name (ISettingControls).
class IScanComputerDefinitions : public IScanComputerDefinitionsBase, public ISettingControls {
  public:
    virtual void ReleaseDate(const std::wstring& text) = 0;
    virtual void NumberOfSignatures(const std::wstring& text) = 0;
    // The progress block in place of the release date, or back.
    virtual void ProgressVisible(bool visible) = 0;
    virtual void ProgressText(const std::wstring& text) = 0;
    virtual void ProgressValue(double percent) = 0;
    // How the last update the page saw ended ("up to date", updated, failed), or why it did not start; empty hides it.
    virtual void ResultText(const std::wstring& text) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IScanComputerDefinitions> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IScanComputerDefinitions& view,
                                               const boost::function<void()>& slot) {
        return view.Ready(slot);
    }
};

}  // namespace MarkupFrame
