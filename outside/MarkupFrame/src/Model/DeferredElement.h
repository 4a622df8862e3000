#pragma once

#include "ElementImpl.h"
#include "MarkupFrame/IElement.h"
#include "Node.h"
#include "Selector.h"

#include <functional>
#include <memory>
#include <string>

namespace MarkupFrame {
namespace Detail {

struct PageState;

// The element a frame or window hands out for a selector before its page has loaded. Its calls are kept by the
// page and applied, in order, to the element the selector finds once the page has loaded (before Ready); after
// that it acts on that element directly. Until then its queries answer as an empty element would. It holds its
// page weakly: the page keeps the calls, the calls keep the element.
class DeferredElement : public IElement {
  public:
    DeferredElement(const std::shared_ptr<PageState>& page, std::wstring selector, SelectorList selectors);

    // The element the selector finds in the loaded page, or null.
    std::shared_ptr<Node> ResolvedNode();

    void AddFrame(const boost::intrusive_ptr<IFrame>& frame) override;
    void ShowFrame(const boost::intrusive_ptr<IFrame>& frame) override;
    bool LoadUrl(std::size_t frameIndex, const std::wstring& address) override;
    std::wstring GetText() override;
    std::string GetTagName() override;
    void SetText(const std::wstring& text) override;
    std::wstring GetHtml() override;
    void SetHtml(const std::wstring& markup) override;
    std::wstring GetAttribute(const std::string& name) override;
    void SetAttribute(const std::string& name, const std::wstring& value) override;
    void RemoveAttribute(const std::string& name) override;
    bool HasAttribute(const std::string& name) override;
    bool Matches(const std::wstring& selector) override;
    boost::intrusive_ptr<IElement> QuerySelector(const std::wstring& selector) override;
    boost::intrusive_ptr<IElementList> QuerySelectorAll(const std::wstring& selectors) override;
    boost::intrusive_ptr<IElement> Parent() override;
    boost::intrusive_ptr<IElement> Child(std::size_t index) override;
    std::size_t ChildCount() override;
    bool AppendChild(const boost::intrusive_ptr<IElement>& child) override;
    bool IsVisible() override;
    bool Show() override;
    bool Hide() override;
    bool IsChecked() override;
    void SetChecked(bool checked) override;
    bool IsDisabled() override;
    void SetDisabled(bool disabled) override;
    std::wstring GetValue() override;
    void SetValue(const std::wstring& value) override;
    void SetProgress(double value) override;
    double GetProgress() override;
    boost::intrusive_ptr<ISelectElement> AsSelect() override;
    boost::intrusive_ptr<IDateTimeElement> AsDateTime() override;
    boost::intrusive_ptr<IValueElement> AsValue() override;
    boost::intrusive_ptr<ITableElement> AsTable() override;
    bool Remove() override;
    void Update() override;

  private:
    typedef std::function<void(IElement&)> Call;

    // The element now, or null before the page has loaded or when the page holds none.
    boost::intrusive_ptr<ElementImpl> Resolve();
    // Applies a change now, or keeps it for the load. True when it was kept or applied.
    bool Apply(const char* operation, Call call);
    // The same for a change that answers: the element's answer once the page has loaded, true while the change
    // is kept, false when nothing can take it.
    template <class Change>
    bool ApplyAnswering(const char* operation, Change change) {
        if (const boost::intrusive_ptr<ElementImpl> element = Resolve()) return change(*element);
        return IsLoaded() ? false : Apply(operation, [change](IElement& element) { change(element); });
    }
    bool IsLoaded() const;

    template <class Result, class Query>
    Result Ask(Result fallback, Query query) {
        const boost::intrusive_ptr<ElementImpl> element = Resolve();
        return element ? query(*element) : fallback;
    }

    const std::weak_ptr<PageState> page_;
    const std::wstring selector_;
    const SelectorList selectors_;
    std::weak_ptr<Node> resolved_;
};

}  // namespace Detail
}  // namespace MarkupFrame
