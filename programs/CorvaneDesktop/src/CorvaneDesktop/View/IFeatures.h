#pragma once

namespace CorvaneDesktop {
namespace View {

// The "Features" page: the feature navigation and the holder of the feature in front. For the user-interface
// loop's thread only.
class IFeatures {
  public:
    virtual ~IFeatures() = default;

    // Each puts its feature in front and marks its button.
    virtual void ShowHome() = 0;
    virtual void ShowScan() = 0;
    virtual void ShowRealTimeProtection() = 0;
    virtual void ShowSupportCenter() = 0;
    virtual void ShowNotificationCenter() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
