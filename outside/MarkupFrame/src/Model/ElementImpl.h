#pragma once

#include "FactoryState.h"
#include "MarkupFrame/IElement.h"
#include "Node.h"
#include "Selector.h"

#include <memory>
#include <optional>
#include <string>

namespace MarkupFrame {
namespace Detail {

struct PageState;

// An element of a document, over its node. Several objects may stand for one node; they behave alike.
class ElementImpl : public IElement {
  public:
    explicit ElementImpl(std::shared_ptr<Node> node);

    // Empty for a null node.
    static boost::intrusive_ptr<IElement> Wrap(const std::shared_ptr<Node>& node);
    const std::shared_ptr<Node>& GetNode() const { return node_; }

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
    std::shared_ptr<FactoryState> Factory() const;

    const std::shared_ptr<Node> node_;
};

// The node behind an element of this library (a kept element's once its page has loaded), or null.
std::shared_ptr<Node> NodeOf(IElement* element);

// Reads a selector list; text that is none is reported and gives nothing.
std::optional<SelectorList> ReadSelectors(const std::wstring& text, const std::shared_ptr<FactoryState>& factory);

// The element holds the frame's page (and shows it when show is set or it shows none yet). False, reported,
// when the frame is the element's own page or one that holds it.
bool HoldFrame(const std::shared_ptr<Node>& element, const std::shared_ptr<PageState>& frame, bool show);

// The value rules of IElement::GetValue and SetValue, on nodes.
std::string NodeValue(const std::shared_ptr<Node>& node);
void SetNodeValue(const std::shared_ptr<Node>& node, const std::string& value);

// A check box or radio button by its "type".
bool IsInputOfType(const Node& node, const char* type);

}  // namespace Detail
}  // namespace MarkupFrame
