/*
 * Puts typed views over plain nodes: a list's integer choice, a point in time, a text value, a
 * table's rows and a query's result. Apart from the query result with its cursor, the facets keep
 * no value of their own but work on a shared node, so two facets over one node agree. For a
 * drop-down list the free functions carry the rules: Options collects the entries, OptionValue
 * numbers them, and the choice lives in the "selected" attribute or in the mark for no choice.
 */
#include "Facets.h"

#include "ElementImpl.h"
#include "PageState.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/date_time/posix_time/time_formatters.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace MarkupFrame {
namespace Detail {

// Eleven characters is the length of "-2147483648", so strtoll cannot overflow and the range check
// decides the rest: "2147483648" is refused there. The digit scan turns away "+5" and " 5", which
// strtoll would accept.
std::optional<std::int32_t> ReadInteger(const std::string& text) {
    if (text.empty() || text.size() > 11) return std::nullopt;
    std::size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::vector<std::shared_ptr<Node>> Options(const std::shared_ptr<Node>& select) {
    std::vector<std::shared_ptr<Node>> options;
    VisitElements(select, false, [&](const std::shared_ptr<Node>& element) {
        if (element->name == "option") options.push_back(element);
        return true;
    });
    return options;
}

std::int32_t OptionValue(const Node& option, std::size_t position) {
    if (const std::optional<std::int32_t> value = ReadInteger(option.Attribute("value"))) return *value;
    return static_cast<std::int32_t>(position);
}

std::shared_ptr<Node> ChosenOption(const std::shared_ptr<Node>& select, std::size_t& position) {
    position = 0;
    // The mark is tested first and so outweighs any "selected" option; position stays 0 whenever
    // null is returned.
    if (select->HasAttribute(NothingChosenAttribute)) return nullptr;
    const std::vector<std::shared_ptr<Node>> options = Options(select);
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i]->HasAttribute("selected")) {
            position = i;
            return options[i];
        }
    return options.empty() ? nullptr : options.front();
}

// With "value" attributes "5", "x" and "1" the options count as 5, 1 and 1, the second by its
// position, so choosing 1 picks the second. The search ends before anything is changed, so an
// unknown value leaves the old choice intact.
bool ChooseOption(const std::shared_ptr<Node>& select, std::int32_t value) {
    const std::vector<std::shared_ptr<Node>> options = Options(select);
    std::shared_ptr<Node> chosen;
    for (std::size_t i = 0; i < options.size() && !chosen; ++i)
        if (OptionValue(*options[i], i) == value) chosen = options[i];
    if (!chosen) return false;
    for (const std::shared_ptr<Node>& option : options) option->RemoveAttribute("selected");
    select->RemoveAttribute(NothingChosenAttribute);
    chosen->SetAttribute("selected", "selected");
    for (const std::shared_ptr<Node>& child : select->children)
        if (child->IsElement("caption")) SetTextContent(child, TextContent(*chosen));
    return true;
}

void ChooseNothing(const std::shared_ptr<Node>& select) {
    for (const std::shared_ptr<Node>& option : Options(select)) option->RemoveAttribute("selected");
    // Without the mark the first option would count as chosen again, as it does in a list nobody chose in.
    select->SetAttribute(NothingChosenAttribute, NothingChosenAttribute);
    // The caption stays: a page that chooses no entry writes its own text there.
}

std::int32_t SelectFacet::SelectedValue() {
    std::size_t position = 0;
    const std::shared_ptr<Node> option = ChosenOption(select_, position);
    return option ? OptionValue(*option, position) : -1;
}

bool SelectFacet::SetSelectedValue(std::int32_t value) {
    if (value != NothingChosenValue) return ChooseOption(select_, value);
    ChooseNothing(select_);
    return true;
}

std::size_t SelectFacet::OptionCount() { return Options(select_).size(); }

boost::posix_time::ptime DateTimeFacet::GetValue() { return StringHelper::ParseTimeText(element_->Attribute("value")); }

void DateTimeFacet::SetValue(const boost::posix_time::ptime& value) {
    // Not-a-date-time and the infinities are special values with no calendar time to write, so
    // they clear the attribute.
    if (value.is_special())
        element_->RemoveAttribute("value");
    else
        element_->SetAttribute("value", boost::posix_time::to_iso_extended_string(value));
}

std::wstring ValueFacet::GetValue() { return StringHelper::ToWide(NodeValue(element_)); }

void ValueFacet::SetValue(const std::wstring& value) { SetNodeValue(element_, StringHelper::ToNarrow(value)); }

// Only queues a request with the table's page; a table without a page is left alone.
void TableFacet::RefreshRows() {
    if (const std::shared_ptr<PageState> page = PageOf(table_)) page->QueueRowRequest(table_);
}

boost::intrusive_ptr<IElement> TableFacet::Row(std::size_t index) {
    return ElementImpl::Wrap(ElementChild(*table_, index));
}

std::size_t TableFacet::RowCount() { return ElementChildCount(*table_); }

// The cursor only moves forward: after the last element each further call gives null.
boost::intrusive_ptr<IElement> ElementList::Next() {
    if (next_ >= elements_.size()) return nullptr;
    return ElementImpl::Wrap(elements_[next_++]);
}

}  // namespace Detail
}  // namespace MarkupFrame
