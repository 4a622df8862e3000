#pragma once

#include "DocumentImpl.h"
#include "FactoryState.h"
#include "MarkupFrame/IFrame.h"

#include <memory>

namespace MarkupFrame {
namespace Detail {

struct PageState;

// A page frame. The handle the program holds; the page itself may live on in the element that shows it.
class FrameImpl : public IFrame {
  public:
    explicit FrameImpl(const std::shared_ptr<FactoryState>& factory);
    // The program let go of its frame: its view hears nothing more.
    ~FrameImpl() override;

    void LoadPage(const std::wstring& pageFile) override;
    boost::intrusive_ptr<IElement> FindElement(const std::wstring& selector) override;
    void SetEventSink(IViewEvent* sink) override;
    boost::intrusive_ptr<IDocument> GetDocument() override;
    void LoadUrl(const std::wstring& address) override;
    std::wstring Url() override;

    const std::shared_ptr<PageState>& Page() const { return page_; }

  private:
    const std::shared_ptr<PageState> page_;
    const boost::intrusive_ptr<DocumentImpl> document_;
};

}  // namespace Detail
}  // namespace MarkupFrame
