#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/StackHelper.h"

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

// Defined here, so that each area instantiates its own section without the shell knowing the area.
template <class Interface>
void SectionCoordinator<Interface>::CreateChildren() {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    children_.clear();
    for (const std::wstring& name : names_) children_.push_back(registry->CreateChild(name));
}

template <class Interface>
void SectionCoordinator<Interface>::PlaceChildren() {
    const boost::shared_ptr<MarkupFrame::Detail::StackHelper> holder = this->FindElement(L"#content-holder");
    for (const auto& child : children_) holder->Add(child);
}

template <class Interface>
void SectionCoordinator<Interface>::ShowChild(std::size_t child) {
    this->FindElement(L"#content-holder")->Show(children_.at(child));
}

template <class Interface>
void SectionCoordinator<Interface>::ShowMain(std::size_t child) {
    if (const boost::intrusive_ptr<MarkupFrame::IDocument> document = this->Document())
        if (const boost::intrusive_ptr<MarkupFrame::IElement> body = document->QuerySelector(L"body"))
            body->SetAttribute("crumb", L"hidden");
    ShowChild(child);
}

}  // namespace View
}  // namespace CorvaneDesktop
