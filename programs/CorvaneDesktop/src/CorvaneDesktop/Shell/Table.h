#pragma once

#include "MarkupFrame/IElement.h"
#include "MarkupFrame/TableRequest.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sqlitepp {
class session;
}

namespace CorvaneDesktop {
namespace View {

// One list of a page kept whole with its check marks (id, shown text, checked) in a private in-memory database,
// from which the page's table draws the rows it shows. Every failure of the database is logged under
// "CorvaneDesktop::View::Table::<operation>" and shown to no one. For the user-interface loop's thread only.
struct Table {
    // A store that could not be made stays, unusable: its operations fail and log.
    Table();

    // In list order; stops at the first entry that fails (an id the list holds already).
    void Add(const std::vector<std::pair<std::uint64_t, std::wstring>>& entries);
    // In list order; stops at the first id that fails.
    void Delete(const std::vector<std::uint64_t>& ids);
    void Clear();
    void CollectSelected(std::vector<std::uint64_t>& ids);
    // The id as the row carries it: a row without one changes nothing.
    void SetChecked(const std::wstring& id, bool checked);
    // Fills the table's rows from first to last with the window from the request's offset (0 when all fit);
    // rows past the data are blanked, disabled and unchecked.
    void TableDataRequest(const boost::intrusive_ptr<MarkupFrame::IElement>& table, MarkupFrame::TableRequest& request);
    // True when no row is checked, and when the store cannot tell.
    bool SelectionEmpty();

    boost::shared_ptr<sqlitepp::session> session;
};

}  // namespace View
}  // namespace CorvaneDesktop
