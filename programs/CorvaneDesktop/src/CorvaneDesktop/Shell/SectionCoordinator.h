#pragma once

#include "MarkupFrame/BaseView.h"
#include "MarkupFrame/FrameView.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// A section's container page: it creates its pages by name, holds them in "#content-holder" and shows one at a
// time; ShowMain shows its main page with the path ("crumb" of "body") hidden. For the user-interface loop's
// thread only.
template <class Interface>
class SectionCoordinator : public MarkupFrame::BaseView<MarkupFrame::FrameView, Interface> {
  public:
    typedef typename MarkupFrame::BaseView<MarkupFrame::FrameView, Interface>::Slot Slot;

    SectionCoordinator(std::wstring pageFile, std::vector<std::wstring> children)
        : MarkupFrame::BaseView<MarkupFrame::FrameView, Interface>(std::move(pageFile), {},
                                                                   MarkupFrame::ClickDispatch::FirstMatch),
          names_(std::move(children)) {}

    // The children in creation order (empty for a name without a view).
    const std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>>& Children() const { return children_; }

  protected:
    void CreateChildren() override;
    void PlaceChildren() override;

    void ShowChild(std::size_t child);
    void ShowMain(std::size_t child);

  private:
    const std::vector<std::wstring> names_;
    std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>> children_;
};

}  // namespace View
}  // namespace CorvaneDesktop
