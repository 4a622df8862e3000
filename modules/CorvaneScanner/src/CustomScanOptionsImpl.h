#pragma once

#include "OptionsImpl.h"

#include <boost/thread/recursive_mutex.hpp>

#include <map>
#include <string>

namespace CorvaneScanner {
namespace Detail {

// One user's custom set, stored in the options table's row of scan type 2 and that user. Nothing is cached: every
// getter reads the row and every setter rewrites all nine switches and raises ConfigurationChanged. mutex_ is held for
// each whole operation, signal included, so a slot may call the set again on its thread.
template <class Base>
class CustomScanOptionsImpl : public Base {
  public:
    CustomScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                          boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals, std::uint32_t user);

    bool ScanArchives() override { return LoadOption("scan_archives"); }
    void ScanArchives(bool value) override { SaveOption("scan_archives", value); }
    bool ScanEmail() override { return LoadOption("scan_email"); }
    void ScanEmail(bool value) override { SaveOption("scan_email", value); }
    bool DeepScan() override { return LoadOption("deep_scan"); }
    void DeepScan(bool value) override { SaveOption("deep_scan", value); }
    bool ScanProcesses() override { return LoadOption("scan_processes"); }
    void ScanProcesses(bool value) override { SaveOption("scan_processes", value); }
    bool ScanCookies() override { return LoadOption("scan_cookies"); }
    void ScanCookies(bool value) override { SaveOption("scan_cookies", value); }
    bool ScanRegistry() override { return LoadOption("scan_registry"); }
    void ScanRegistry(bool value) override { SaveOption("scan_registry", value); }
    bool ScanRootkits() override { return LoadOption("scan_rootkits"); }
    void ScanRootkits(bool value) override { SaveOption("scan_rootkits", value); }
    bool SmartScan() override { return LoadOption("smart_scan"); }
    void SmartScan(bool value) override { SaveOption("smart_scan", value); }
    bool ScanBootSectors() override { return LoadOption("scan_boot_sectors"); }
    void ScanBootSectors(bool value) override { SaveOption("scan_boot_sectors", value); }

  private:
    // The column names are constants of this class, never input.
    bool LoadOption(const char* column);
    void SaveOption(const char* column, bool value);
    bool LoadOptions(sqlitepp::session& session, std::map<std::string, bool>& options);

    const std::int64_t owner_;
    boost::recursive_mutex mutex_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
