#pragma once

#include "OptionRows.h"
#include "OptionsImpl.h"

#include <boost/thread/recursive_mutex.hpp>

#include <map>
#include <string>

namespace CorvaneScanner {
namespace Detail {

// One user's custom set, stored in the options table's row of scan type 2 and that user, a column an option
// (OptionRows.h). Nothing is cached: every getter reads the row and every setter rewrites all the options and raises
// ConfigurationChanged. mutex_ is held for each whole operation, signal included, so a slot may call the set again on
// its thread.
template <class Base>
class CustomScanOptionsImpl : public Base {
  public:
    CustomScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                          boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals, std::uint32_t user);

#define CORVANE_DETAIL_SCANNER_CUSTOM_OPTION(x_, setId_, setter_, getId_, getter_, type_, ...) \
    type_ getter_() override { return LoadOption(ColumnsOf<Setting::getter_>().column); }      \
    void setter_(type_ value) override { SaveOption(ColumnsOf<Setting::getter_>().column, value); }
    CORVANE_SCANNER_SETTINGS(CORVANE_DETAIL_SCANNER_CUSTOM_OPTION, _)
#undef CORVANE_DETAIL_SCANNER_CUSTOM_OPTION

  private:
    // The column names are the table's constants, never input.
    bool LoadOption(const char* column);
    void SaveOption(const char* column, bool value);
    bool LoadOptions(sqlitepp::session& session, std::map<std::string, bool>& options);

    const std::int64_t owner_;
    boost::recursive_mutex mutex_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
