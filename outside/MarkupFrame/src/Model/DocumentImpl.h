#pragma once

#include "MarkupFrame/IDocument.h"

#include <memory>

namespace MarkupFrame {
namespace Detail {

struct PageState;

// A page's document. It holds the page, not the frame or window: a view that keeps the document after its
// frame is gone reads the page as it was left.
class DocumentImpl : public IDocument {
  public:
    explicit DocumentImpl(std::shared_ptr<PageState> page) : page_(std::move(page)) {}

    boost::intrusive_ptr<IElement> Root() override;
    boost::intrusive_ptr<IElement> CreateElement(const std::string& tag) override;
    bool IsLoaded() override;
    boost::intrusive_ptr<IElement> QuerySelector(const std::wstring& selector) override;
    boost::intrusive_ptr<IElementList> QuerySelectorAll(const std::wstring& selectors) override;
    std::wstring PageFile() override;

    const std::shared_ptr<PageState>& Page() const { return page_; }

  private:
    const std::shared_ptr<PageState> page_;
};

// The first element of a page that matches, for frames and windows: before the page has loaded an element
// that keeps its calls until it has (DeferredElement); empty for a page whose load failed, a loaded page
// without such an element, or a selector that cannot be read.
boost::intrusive_ptr<IElement> FindPageElement(const std::shared_ptr<PageState>& page, const std::wstring& selector);

// The page behind a document of this library, or null.
std::shared_ptr<PageState> PageOfDocument(IDocument* document);

}  // namespace Detail
}  // namespace MarkupFrame
