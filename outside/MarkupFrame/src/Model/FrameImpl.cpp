#include "FrameImpl.h"

#include "PageState.h"

namespace MarkupFrame {
namespace Detail {

FrameImpl::FrameImpl(const std::shared_ptr<FactoryState>& factory)
    : page_(std::make_shared<PageState>(factory, PageState::Host::Frame)),
      document_(DllHelper::Create<DocumentImpl>(page_)) {
    factory->AddPage(page_);
}

FrameImpl::~FrameImpl() { page_->sink = nullptr; }

void FrameImpl::LoadPage(const std::wstring& pageFile) { page_->StartLoad(pageFile); }

boost::intrusive_ptr<IElement> FrameImpl::FindElement(const std::wstring& selector) {
    return FindPageElement(page_, selector);
}

void FrameImpl::SetEventSink(IViewEvent* sink) { page_->sink = sink; }

boost::intrusive_ptr<IDocument> FrameImpl::GetDocument() { return document_; }

void FrameImpl::LoadUrl(const std::wstring& address) {
    page_->url = address;
    NoteModelChange();
}

std::wstring FrameImpl::Url() { return page_->url; }

}  // namespace Detail
}  // namespace MarkupFrame
