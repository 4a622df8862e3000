#pragma once

#include "MarkupFrame/IDateTimeElement.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"
#include "MarkupFrame/ITableElement.h"
#include "MarkupFrame/IValueElement.h"
#include "Node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MarkupFrame {
namespace Detail {

// A whole decimal number in the signed 32-bit range, written plainly ("-12"), or nothing.
std::optional<std::int32_t> ReadInteger(const std::string& text);

// The options of a drop-down list, in document order, and the rules of ISelectElement.
std::vector<std::shared_ptr<Node>> Options(const std::shared_ptr<Node>& select);
std::int32_t OptionValue(const Node& option, std::size_t position);
// The value that chooses no entry, and the attribute a list so set carries.
constexpr std::int32_t NothingChosenValue = -1;
constexpr const char* NothingChosenAttribute = "nothing-selected";
// The chosen option (the first "selected" one, else the first option) and its position; null without options
// and when no entry was chosen.
std::shared_ptr<Node> ChosenOption(const std::shared_ptr<Node>& select, std::size_t& position);
// Chooses the first option with the value and shows its text in the list's caption; false when there is none.
bool ChooseOption(const std::shared_ptr<Node>& select, std::int32_t value);
// Chooses no entry and empties the caption.
void ChooseNothing(const std::shared_ptr<Node>& select);

class SelectFacet : public ISelectElement {
  public:
    explicit SelectFacet(std::shared_ptr<Node> select) : select_(std::move(select)) {}
    std::int32_t SelectedValue() override;
    bool SetSelectedValue(std::int32_t value) override;
    std::size_t OptionCount() override;

  private:
    const std::shared_ptr<Node> select_;
};

class DateTimeFacet : public IDateTimeElement {
  public:
    explicit DateTimeFacet(std::shared_ptr<Node> element) : element_(std::move(element)) {}
    boost::posix_time::ptime GetValue() override;
    void SetValue(const boost::posix_time::ptime& value) override;

  private:
    const std::shared_ptr<Node> element_;
};

class ValueFacet : public IValueElement {
  public:
    explicit ValueFacet(std::shared_ptr<Node> element) : element_(std::move(element)) {}
    std::wstring GetValue() override;
    void SetValue(const std::wstring& value) override;

  private:
    const std::shared_ptr<Node> element_;
};

class TableFacet : public ITableElement {
  public:
    explicit TableFacet(std::shared_ptr<Node> table) : table_(std::move(table)) {}
    void RefreshRows() override;
    boost::intrusive_ptr<IElement> Row(std::size_t index) override;
    std::size_t RowCount() override;
    std::uint64_t Offset() override { return table_->tableOffset; }
    std::uint64_t Total() override { return table_->tableTotal; }

  private:
    const std::shared_ptr<Node> table_;
};

// A query's result, fixed when the query ran.
class ElementList : public IElementList {
  public:
    explicit ElementList(std::vector<std::shared_ptr<Node>> elements) : elements_(std::move(elements)) {}
    boost::intrusive_ptr<IElement> Next() override;
    std::size_t Count() override { return elements_.size(); }

  private:
    const std::vector<std::shared_ptr<Node>> elements_;
    std::size_t next_ = 0;
};

}  // namespace Detail
}  // namespace MarkupFrame
