#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// The pages that the tree creates by name before their own views exist. Each registers under its page name, loads
// a minimal "<name>.htm" from the skin and offers the operations that the built presenters call of it; container
// placeholders hold their children in "#content-holder". A page that gets its own view leaves this module in the
// same change: a name has one registration, as the order of static initialisation between files is not fixed.
//
// Every operation called on a placeholder is written into one record, "<page> <operation>[ <argument>]", oldest
// first, so that tests see what the presenters asked of the pages still to come. For the user-interface loop's
// thread only.
// A light box still to come. Its page's "#placeholder-close" is its way out: the main window, which holds the
// light boxes, removes it (the overlay covers the window's own Close meanwhile).
class PlaceholderLightBox {
  public:
    virtual ~PlaceholderLightBox() = default;
    virtual boost::signals2::connection ConnectClose(const boost::function<void()>& slot) = 0;
};

class Placeholders {
  public:
    // The page names this module serves.
    static const std::vector<std::wstring>& Names();

    // The calls recorded since the last Take, taken.
    static std::vector<std::string> Take();
    static void Record(const std::wstring& page, const std::string& call);
};

}  // namespace View
}  // namespace CorvaneDesktop
