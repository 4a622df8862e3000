#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "MsiHelper/Version.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IAboutBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IAboutBase() = default;
    virtual boost::signals2::connection OnFrameEvent(const Slot& slot) = 0;
    virtual boost::signals2::connection OnCloseClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnTwitterClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnFacebookClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnGooglePlusClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnLinkedInClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnVisitTallomirClicked(const Slot& slot) = 0;
};

// The about light box: version, years and the maker's links.
class IAbout : public IAboutBase {
  public:
    virtual void SetApplicationVersion(const MsiHelper::Version& version) = 0;
    virtual void SetYearRange(unsigned startYear, unsigned endYear) = 0;
    // The Google+ link is on the page only while it has a page to open.
    virtual void SetGooglePlusShown(bool shown) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IAbout> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IAbout& view,
                                               const boost::function<void()>& slot) {
        return view.OnFrameEvent(slot);
    }
};

}  // namespace MarkupFrame
