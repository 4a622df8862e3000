#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanCustom.h"
#include "CorvaneDesktop/Shell/SettingControls.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <string>

namespace sqlitepp {
class session;
}

namespace CorvaneDesktop {
namespace View {

// Page "ScanCustom". The check marks of the path rows live in a private in-memory database from the page's Ready
// on, keyed by path id. For the user-interface loop's thread only.
class ScanCustom : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanCustom> {
  public:
    ScanCustom();
    ~ScanCustom() override;

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ScanComputerClick(const Slot& slot) override;
    boost::signals2::connection BackClick(const Slot& slot) override;
    boost::signals2::connection AddClick(const Slot& slot) override;
    boost::signals2::connection RemoveClick(const Slot& slot) override;
    boost::signals2::connection StartScanClick(const Slot& slot) override;
    boost::signals2::connection PathsCountRequest(const CountSlot& slot) override;
    boost::signals2::connection PathsRequest(const PathsSlot& slot) override;
    boost::signals2::connection ConnectSettingChanged(const ChangeSlot& slot) override;
    std::vector<std::string> BoundSettings() override;
    std::vector<std::int64_t> SettingValues(const std::string& setting) override;
    // Then offers the start as the options shown allow.
    void ShowSetting(const std::string& setting, std::int64_t value) override;
    void OfferSetting(const std::string& setting, std::int64_t value, bool offered) override;
    void ShowSettingBound(const std::string& setting, std::int64_t low, std::int64_t high) override;
    void ScanPathsDeleted(const std::vector<std::uint64_t>& ids) override;
    void ScanPathsCleared() override;
    void GetSelectedPath(std::vector<std::uint64_t>& ids) override;
    void RefreshTable() override;

    void Ready() override;
    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

    // The check-mark store (empty before Ready), for tests that make it fail.
    const boost::shared_ptr<sqlitepp::session>& StoreForTesting() const { return store_; }

  private:
    bool RowChecked(const std::wstring& id);
    void UpdateRemoveButton();
    void UpdateStartButton();

    SettingControls options_;
    boost::shared_ptr<sqlitepp::session> store_;
    boost::signals2::signal<void(std::uint64_t*)> countRequest_;
    boost::signals2::signal<void(std::vector<CorvaneScanner::ScanPath>*, std::uint64_t, std::uint64_t)> pathsRequest_;
};

}  // namespace View
}  // namespace CorvaneDesktop
