#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace View {

// A page whose switches offer the installation of a missing feature (the dashboard, the protection pages), as the
// feature installation confirmation hooks it: each of its not-installed clicks with the feature it asks for. The
// page's own interface derives from it and answers with its own clicks. For the user-interface loop's thread
// only.
class IFeatureInstallOffers {
  public:
    // What a click asks to install; e-mail, web and network protection come with one component.
    enum class Feature { RealTimeProtection, ActiveVirusControl, EmailProtection, WebProtection, NetworkProtection };
    typedef boost::function<void()> OfferSlot;
    // The slot that prepares the installation of a feature.
    typedef boost::function<OfferSlot(Feature)> Preparation;

    virtual ~IFeatureInstallOffers() = default;

    // Connects each not-installed click of the page to the preparation of its feature.
    virtual std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
