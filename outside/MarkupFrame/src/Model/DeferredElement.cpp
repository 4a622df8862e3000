#include "DeferredElement.h"

#include "ElementImpl.h"
#include "Facets.h"
#include "Logger/Log.h"
#include "MarkupFrame/IFrame.h"
#include "PageState.h"
#include "StringHelper/StringHelper.h"

#include <utility>

namespace MarkupFrame {
namespace Detail {

DeferredElement::DeferredElement(const std::shared_ptr<PageState>& page, std::wstring selector, SelectorList selectors)
    : page_(page), selector_(std::move(selector)), selectors_(std::move(selectors)) {}

std::shared_ptr<Node> DeferredElement::ResolvedNode() {
    const boost::intrusive_ptr<ElementImpl> element = Resolve();
    return element ? element->GetNode() : nullptr;
}

boost::intrusive_ptr<ElementImpl> DeferredElement::Resolve() {
    const std::shared_ptr<PageState> page = page_.lock();
    if (!page || page->load != PageState::Load::Loaded || !page->root) return nullptr;
    std::shared_ptr<Node> node = resolved_.lock();
    if (!node || PageOf(node) != page) {
        node = QueryFirst(page->root, true, selectors_);
        resolved_ = node;
    }
    if (!node) return nullptr;
    return DllHelper::Create<ElementImpl>(node);
}

bool DeferredElement::IsLoaded() const {
    const std::shared_ptr<PageState> page = page_.lock();
    return page && page->load == PageState::Load::Loaded;
}

bool DeferredElement::Apply(const char* operation, Call call) {
    const std::shared_ptr<PageState> page = page_.lock();
    if (!page || page->load == PageState::Load::Failed) return false;
    if (page->load == PageState::Load::Loaded) {
        const boost::intrusive_ptr<ElementImpl> element = Resolve();
        if (!element) return false;
        call(*element);
        return true;
    }
    const boost::intrusive_ptr<DeferredElement> self(this);
    page->Defer([self, operation, call] {
        if (const boost::intrusive_ptr<ElementImpl> element = self->Resolve()) {
            call(*element);
            return;
        }
        if (const std::shared_ptr<PageState> owner = self->page_.lock())
            owner->factory->ReportProblem(CORVANE_LOG_FUNCTION_NAME, std::string(operation) + " kept for \"" +
                                                                         StringHelper::ToNarrow(self->selector_) +
                                                                         "\" is dropped: page " + owner->Name() +
                                                                         " holds no such element");
    });
    return true;
}

void DeferredElement::AddFrame(const boost::intrusive_ptr<IFrame>& frame) {
    Apply("AddFrame", [frame](IElement& element) { element.AddFrame(frame); });
}

void DeferredElement::ShowFrame(const boost::intrusive_ptr<IFrame>& frame) {
    Apply("ShowFrame", [frame](IElement& element) { element.ShowFrame(frame); });
}

bool DeferredElement::LoadUrl(std::size_t frameIndex, const std::wstring& address) {
    return ApplyAnswering("LoadUrl",
                          [frameIndex, address](IElement& element) { return element.LoadUrl(frameIndex, address); });
}

std::wstring DeferredElement::GetText() {
    return Ask(std::wstring(), [](IElement& element) { return element.GetText(); });
}

std::string DeferredElement::GetTagName() {
    return Ask(std::string(), [](IElement& element) { return element.GetTagName(); });
}

void DeferredElement::SetText(const std::wstring& text) {
    Apply("SetText", [text](IElement& element) { element.SetText(text); });
}

std::wstring DeferredElement::GetHtml() {
    return Ask(std::wstring(), [](IElement& element) { return element.GetHtml(); });
}

void DeferredElement::SetHtml(const std::wstring& markup) {
    Apply("SetHtml", [markup](IElement& element) { element.SetHtml(markup); });
}

std::wstring DeferredElement::GetAttribute(const std::string& name) {
    return Ask(std::wstring(), [&](IElement& element) { return element.GetAttribute(name); });
}

void DeferredElement::SetAttribute(const std::string& name, const std::wstring& value) {
    Apply("SetAttribute", [name, value](IElement& element) { element.SetAttribute(name, value); });
}

void DeferredElement::RemoveAttribute(const std::string& name) {
    Apply("RemoveAttribute", [name](IElement& element) { element.RemoveAttribute(name); });
}

bool DeferredElement::HasAttribute(const std::string& name) {
    return Ask(false, [&](IElement& element) { return element.HasAttribute(name); });
}

bool DeferredElement::Matches(const std::wstring& selector) {
    return Ask(false, [&](IElement& element) { return element.Matches(selector); });
}

boost::intrusive_ptr<IElement> DeferredElement::QuerySelector(const std::wstring& selector) {
    return Ask(boost::intrusive_ptr<IElement>(), [&](IElement& element) { return element.QuerySelector(selector); });
}

boost::intrusive_ptr<IElementList> DeferredElement::QuerySelectorAll(const std::wstring& selectors) {
    return Ask(boost::intrusive_ptr<IElementList>(DllHelper::Create<ElementList>(std::vector<std::shared_ptr<Node>>())),
               [&](IElement& element) { return element.QuerySelectorAll(selectors); });
}

boost::intrusive_ptr<IElement> DeferredElement::Parent() {
    return Ask(boost::intrusive_ptr<IElement>(), [](IElement& element) { return element.Parent(); });
}

boost::intrusive_ptr<IElement> DeferredElement::Child(std::size_t index) {
    return Ask(boost::intrusive_ptr<IElement>(), [&](IElement& element) { return element.Child(index); });
}

std::size_t DeferredElement::ChildCount() {
    return Ask(std::size_t(0), [](IElement& element) { return element.ChildCount(); });
}

bool DeferredElement::AppendChild(const boost::intrusive_ptr<IElement>& child) {
    return ApplyAnswering("AppendChild", [child](IElement& element) { return element.AppendChild(child); });
}

bool DeferredElement::IsVisible() {
    return Ask(false, [](IElement& element) { return element.IsVisible(); });
}

bool DeferredElement::Show() {
    return ApplyAnswering("Show", [](IElement& element) { return element.Show(); });
}

bool DeferredElement::Hide() {
    return ApplyAnswering("Hide", [](IElement& element) { return element.Hide(); });
}

bool DeferredElement::IsChecked() {
    return Ask(false, [](IElement& element) { return element.IsChecked(); });
}

void DeferredElement::SetChecked(bool checked) {
    Apply("SetChecked", [checked](IElement& element) { element.SetChecked(checked); });
}

bool DeferredElement::IsDisabled() {
    return Ask(false, [](IElement& element) { return element.IsDisabled(); });
}

void DeferredElement::SetDisabled(bool disabled) {
    Apply("SetDisabled", [disabled](IElement& element) { element.SetDisabled(disabled); });
}

std::wstring DeferredElement::GetValue() {
    return Ask(std::wstring(), [](IElement& element) { return element.GetValue(); });
}

void DeferredElement::SetValue(const std::wstring& value) {
    Apply("SetValue", [value](IElement& element) { element.SetValue(value); });
}

void DeferredElement::SetProgress(double value) {
    Apply("SetProgress", [value](IElement& element) { element.SetProgress(value); });
}

double DeferredElement::GetProgress() {
    return Ask(0.0, [](IElement& element) { return element.GetProgress(); });
}

boost::intrusive_ptr<ISelectElement> DeferredElement::AsSelect() {
    return Ask(boost::intrusive_ptr<ISelectElement>(), [](IElement& element) { return element.AsSelect(); });
}

boost::intrusive_ptr<IDateTimeElement> DeferredElement::AsDateTime() {
    return Ask(boost::intrusive_ptr<IDateTimeElement>(), [](IElement& element) { return element.AsDateTime(); });
}

boost::intrusive_ptr<IValueElement> DeferredElement::AsValue() {
    return Ask(boost::intrusive_ptr<IValueElement>(), [](IElement& element) { return element.AsValue(); });
}

boost::intrusive_ptr<ITableElement> DeferredElement::AsTable() {
    return Ask(boost::intrusive_ptr<ITableElement>(), [](IElement& element) { return element.AsTable(); });
}

bool DeferredElement::Remove() {
    return ApplyAnswering("Remove", [](IElement& element) { return element.Remove(); });
}

void DeferredElement::Update() {}

}  // namespace Detail
}  // namespace MarkupFrame
