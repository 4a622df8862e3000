/*
 * Declares a page that lists quarantine records without fetching them itself. The total and the
 * rows are requested through two signals, whose slots write their answers through the pointers
 * they receive. Button clicks also leave as signals; a subscriber then reads the selection back
 * through the getters and reports removed ids, so that the table and the stored check marks can
 * follow.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanComputerQuarantine.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>

namespace sqlitepp {
// A declaration is enough here, because boost::shared_ptr can hold an incomplete type; code that
// uses the session needs the library's own header.
class session;
}

namespace CorvaneDesktop {
namespace View {

// Page "ScanComputerQuarantine". The check marks live in a private in-memory database from the page's Ready on,
// keyed by record id, so they survive paging and reloads. For the user-interface loop's thread only.
class ScanComputerQuarantine : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanComputerQuarantine> {
  public:
    ScanComputerQuarantine();
    ~ScanComputerQuarantine() override;

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ScanComputerClick(const Slot& slot) override;
    boost::signals2::connection BackClick(const Slot& slot) override;
    boost::signals2::connection RestoreClick(const Slot& slot) override;
    boost::signals2::connection DeleteClick(const Slot& slot) override;
    boost::signals2::connection DeleteAllClick(const Slot& slot) override;
    // signals2 runs the slots inside the call that raises the request, so the answer is in place
    // when that call returns. A slot must therefore write before it returns and must not keep the
    // pointer.
    boost::signals2::connection RecordsCountRequest(const CountSlot& slot) override;
    boost::signals2::connection RecordsRequest(const RecordsSlot& slot) override;
    void GetSelectedRecords(std::vector<std::pair<std::wstring, std::wstring>>& records) override;
    void GetSelectedRecords(std::vector<std::wstring>& ids) override;
    void GetSelectedThreats(std::vector<std::wstring>& threats) override;
    void RemoveRecords(const std::vector<std::wstring>& ids) override;
    void RemoveAllRecords() override;
    void RefreshTable() override;

    void Ready() override;
    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

    // The check-mark store (empty before Ready), for tests that make it fail.
    const boost::shared_ptr<sqlitepp::session>& StoreForTesting() const { return store_; }

    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    void UpdateButtons();

    // With no slot connected nothing is written, so the variable behind the pointer needs a
    // starting value.
    boost::signals2::signal<void(std::uint64_t*)> countRequest_;
    boost::signals2::signal<void(std::uint32_t, std::uint32_t, std::vector<CorvaneServiceKernel::QuarantineRecord>*)>
        recordsRequest_;
    // The database is in memory, so it lasts only as long as its session.
    boost::shared_ptr<sqlitepp::session> store_;
    std::atomic<std::uint64_t> total_{0};
    PageStandings standings_{L"scan-computer-quarantine"};
};

}  // namespace View
}  // namespace CorvaneDesktop
