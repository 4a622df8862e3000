#include "DocumentImpl.h"

#include "DeferredElement.h"
#include "ElementImpl.h"
#include "Facets.h"
#include "Logger/Log.h"
#include "PageState.h"

namespace MarkupFrame {
namespace Detail {

boost::intrusive_ptr<IElement> DocumentImpl::Root() { return ElementImpl::Wrap(page_->root); }

boost::intrusive_ptr<IElement> DocumentImpl::CreateElement(const std::string& tag) {
    const std::string name = Lower(tag);
    if (!IsName(name)) {
        page_->factory->ReportProblem(CORVANE_LOG_FUNCTION_NAME, "Invalid element name \"" + tag + "\"");
        return nullptr;
    }
    return ElementImpl::Wrap(MakeElement(name));
}

bool DocumentImpl::IsLoaded() { return page_->load == PageState::Load::Loaded; }

boost::intrusive_ptr<IElement> DocumentImpl::QuerySelector(const std::wstring& selector) {
    const std::optional<SelectorList> selectors = ReadSelectors(selector, page_->factory);
    if (!selectors || !page_->root) return nullptr;
    return ElementImpl::Wrap(QueryFirst(page_->root, true, *selectors));
}

boost::intrusive_ptr<IElementList> DocumentImpl::QuerySelectorAll(const std::wstring& selectors) {
    const std::optional<SelectorList> list = ReadSelectors(selectors, page_->factory);
    std::vector<std::shared_ptr<Node>> found;
    if (list && page_->root) found = QueryAll(page_->root, true, *list);
    return DllHelper::Create<ElementList>(std::move(found));
}

std::wstring DocumentImpl::PageFile() { return page_->pageFile; }

boost::intrusive_ptr<IElement> FindPageElement(const std::shared_ptr<PageState>& page, const std::wstring& selector) {
    std::optional<SelectorList> selectors = ReadSelectors(selector, page->factory);
    if (!selectors) return nullptr;
    switch (page->load) {
        case PageState::Load::Loaded:
            return ElementImpl::Wrap(QueryFirst(page->root, true, *selectors));
        case PageState::Load::Failed:
            return nullptr;
        default:
            return DllHelper::Create<DeferredElement>(page, selector, std::move(*selectors));
    }
}

std::shared_ptr<PageState> PageOfDocument(IDocument* document) {
    const DocumentImpl* found = dynamic_cast<const DocumentImpl*>(document);
    return found ? found->Page() : nullptr;
}

}  // namespace Detail
}  // namespace MarkupFrame
