#pragma once

#include "CorvaneClient/MarkupFrame/DestroyNotify.h"
#include "CorvaneClient/MarkupFrame/StackHelper.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IFactory.h"
#include "MarkupFrame/IViewEvent.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace MarkupFrame {
namespace Detail {

// What frame views and window views share, over the page model's object that shows the page (a frame or a
// window) and the factory operation that makes it: the view owns that object and is its event sink. For the
// user-interface loop's thread only.
template <class Object, boost::intrusive_ptr<Object> (IFactory::*Make)()>
class PageView : public DestroyNotify<IClientFactoryObject>, public IViewEvent {
  public:
    PageView() = default;
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;
    // Detaches before letting go: the page model forgets a sink only when the object's last holder lets go, and
    // a frame handed out by GetFrame can outlive the view.
    ~PageView() override {
        if (object_) object_->SetEventSink(nullptr);
        object_.reset();
    }

    // Makes the object, loads the page file, becomes the object's sink, then creates and places the children.
    void Initialise(boost::intrusive_ptr<IFactory> factory) override {
        if (object_) object_->SetEventSink(nullptr);
        object_ = ((*factory).*Make)();
        object_->LoadPage(GetPageFile());
        object_->SetEventSink(this);
        CreateChildren();
        PlaceChildren();
    }

    virtual std::wstring GetPageFile() = 0;

    // A holder element of the page, found now or, before the page has loaded, kept for the load.
    boost::shared_ptr<StackHelper> FindElement(const std::wstring& selector) {
        return boost::make_shared<StackHelper>(object_ ? object_->FindElement(selector) : nullptr);
    }

  protected:
    // Container pages create their children by name and add their frames to their holder elements.
    virtual void CreateChildren() {}
    virtual void PlaceChildren() {}

    // The page document; empty before the page has loaded.
    boost::intrusive_ptr<IDocument> Document() { return object_ ? object_->GetDocument() : nullptr; }

    const boost::intrusive_ptr<Object>& Shown() const { return object_; }

  private:
    boost::intrusive_ptr<Object> object_;
};

}  // namespace Detail
}  // namespace MarkupFrame
