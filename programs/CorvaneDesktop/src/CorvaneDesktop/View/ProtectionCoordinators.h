#pragma once

#include "CorvaneDesktop/View/IEmailProtectionCoordinator.h"
#include "CorvaneDesktop/View/IRealTimeProtectionCoordinator.h"
#include "MarkupFrame/BaseView.h"
#include "MarkupFrame/FrameView.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// A protection section's container page: it creates its pages by name, holds them in "#content-holder" and shows
// one at a time; its main page comes with the path ("crumb" of "body") hidden. For the user-interface loop's
// thread only.
template <class Interface>
class ProtectionCoordinator : public MarkupFrame::BaseView<MarkupFrame::FrameView, Interface> {
  public:
    typedef typename MarkupFrame::BaseView<MarkupFrame::FrameView, Interface>::Slot Slot;

    ProtectionCoordinator(std::wstring pageFile, std::vector<std::wstring> children)
        : MarkupFrame::BaseView<MarkupFrame::FrameView, Interface>(std::move(pageFile), {},
                                                                   MarkupFrame::ClickDispatch::FirstMatch),
          names_(std::move(children)) {}

    // The children in creation order (empty for a name without a view).
    const std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>>& Children() const { return children_; }

    boost::signals2::connection OnFrameEvent(const Slot& slot) override { return this->ConnectLoaded(slot); }

  protected:
    void CreateChildren() override;
    void PlaceChildren() override;

    void ShowChild(std::size_t child);
    void ShowMain(std::size_t child);

  private:
    const std::vector<std::wstring> names_;
    std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>> children_;
};

// Page "EmailProtectionCoordinator": "EmailProtectionAddToList", "EmailProtection" (the main page),
// "EmailProtectionSafeList". Raises its frame event, then shows its main page.
class EmailProtectionCoordinator : public ProtectionCoordinator<IEmailProtectionCoordinator> {
  public:
    enum Child : std::size_t { AddToList, EmailProtection, SafeList };

    EmailProtectionCoordinator();

    void Ready() override;
    void ShowEmailProtection() override;
};

// Page "RealTimeProtectionCoordinator": "RealTimeProtection" (the main page), "RealTimeProtectionHistory",
// "RealTimeProtectionAdvancedSettings". Shows its main page, then raises its frame event.
class RealTimeProtectionCoordinator : public ProtectionCoordinator<IRealTimeProtectionCoordinator> {
  public:
    enum Child : std::size_t { RealTimeProtection, History, AdvancedSettings };

    RealTimeProtectionCoordinator();

    void Ready() override;
    void ShowRealTimeProtection() override;
    void ShowRealTimeProtectionHistory() override;
};

}  // namespace View
}  // namespace CorvaneDesktop
