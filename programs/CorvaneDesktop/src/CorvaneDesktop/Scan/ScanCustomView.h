#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanCustom.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <array>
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
    boost::signals2::connection ArchivesOptionClick(const OptionSlot& slot) override;
    boost::signals2::connection RootkitsOptionClick(const OptionSlot& slot) override;
    boost::signals2::connection EmailOptionClick(const OptionSlot& slot) override;
    boost::signals2::connection ProcessesOptionClick(const OptionSlot& slot) override;
    boost::signals2::connection CookiesOptionClick(const OptionSlot& slot) override;
    boost::signals2::connection RegistryOptionClick(const OptionSlot& slot) override;
    boost::signals2::connection DeepScanOptionClick(const OptionSlot& slot) override;
    boost::signals2::connection SmartOptionClick(const OptionSlot& slot) override;
    boost::signals2::connection BootSectorsOptionClick(const OptionSlot& slot) override;
    boost::signals2::connection PathsCountRequest(const CountSlot& slot) override;
    boost::signals2::connection PathsRequest(const PathsSlot& slot) override;
    void ScanArchives(bool on) override;
    void ScanEmail(bool on) override;
    void DeepScan(bool on) override;
    void ScanProcesses(bool on) override;
    void ScanCookies(bool on) override;
    void ScanRegistry(bool on) override;
    void ScanRootkits(bool on) override;
    void SmartScan(bool on) override;
    void ScanBootSectors(bool on) override;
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
    // The option check boxes, in the order a click is tested against them.
    enum Option : std::size_t {
        Archives,
        Rootkits,
        Email,
        Processes,
        Cookies,
        Registry,
        DeepScanOption,
        Smart,
        BootSectors,
        OptionCount
    };

    void SetOption(Option option, bool on);
    bool RowChecked(const std::wstring& id);
    void UpdateRemoveButton();
    void UpdateStartButton();

    std::array<boost::signals2::signal<void(bool)>, OptionCount> options_;
    boost::shared_ptr<sqlitepp::session> store_;
    boost::signals2::signal<void(std::uint64_t*)> countRequest_;
    boost::signals2::signal<void(std::vector<CorvaneScanner::ScanPath>*, std::uint64_t, std::uint64_t)> pathsRequest_;
};

}  // namespace View
}  // namespace CorvaneDesktop
