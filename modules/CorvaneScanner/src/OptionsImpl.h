#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/IOptions.h"
#include "CorvaneScanner/IScanPaths.h"
#include "OptionRows.h"
#include "ScannerSignalsImpl.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <optional>

namespace sqlitepp {
class session;
}

namespace CorvaneScanner {
namespace Detail {

// The base of the option sets: the weak reference to the options database (the factory holds the only strong
// one), the scanner's signals, the set's scan type, the user whose set it is (none for the machine's quick and full
// sets) and its path list. Nothing here changes after construction.
template <class Interface>
class OptionsImpl : public Interface {
  public:
    OptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals,
                CorvaneCommon::ScanType::Enum scanType, std::optional<std::uint32_t> user = std::nullopt);

    boost::intrusive_ptr<IScanPaths> ScanPaths() override;

  protected:
    boost::weak_ptr<sqlitepp::session> session_;
    boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals_;
    CorvaneCommon::ScanType::Enum scanType_;
    std::optional<std::uint32_t> user_;
    boost::intrusive_ptr<IScanPaths> scanPaths_;
};

// A set fixed in code: the getters answer the set's values of the options' rows (OptionRows.h) without any lock or
// database access, and every setter throws the set's message; nothing is stored and nothing is signalled.
template <class Base>
class FixedScanOptionsImpl : public Base {
  public:
    FixedScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                         boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals,
                         CorvaneCommon::ScanType::Enum scanType, const char* refusal,
                         std::optional<std::uint32_t> user = std::nullopt)
        : Base(std::move(session), std::move(signals), scanType, user), refusal_(refusal) {}

#define CORVANE_DETAIL_SCANNER_FIXED_OPTION(x_, setId_, setter_, getId_, getter_, type_, ...) \
    type_ getter_() override { return FixedValue<Setting::getter_>(this->scanType_); }        \
    void setter_(type_) override { Throw(); }
    CORVANE_SCANNER_SETTINGS(CORVANE_DETAIL_SCANNER_FIXED_OPTION, _)
#undef CORVANE_DETAIL_SCANNER_FIXED_OPTION

  protected:
    [[noreturn]] void Throw() const;

  private:
    const char* const refusal_;
};

template <class Base>
class QuickScanOptionsImpl : public FixedScanOptionsImpl<Base> {
  public:
    QuickScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                         boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals)
        : FixedScanOptionsImpl<Base>(std::move(session), std::move(signals), CorvaneCommon::ScanType::Quick,
                                     "Quick scan options couldn't be changed") {}
};

template <class Base>
class FullScanOptionsImpl : public FixedScanOptionsImpl<Base> {
  public:
    FullScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                        boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals)
        : FixedScanOptionsImpl<Base>(std::move(session), std::move(signals), CorvaneCommon::ScanType::Full,
                                     "Full scan options couldn't be changed") {}
};

template <class Base>
class ContextMenuScanOptionsImpl : public FixedScanOptionsImpl<Base> {
  public:
    ContextMenuScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                               boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals, std::uint32_t user)
        : FixedScanOptionsImpl<Base>(std::move(session), std::move(signals), CorvaneCommon::ScanType::ContextMenu,
                                     "Context menu scan options couldn't be changed", user) {}
};

}  // namespace Detail
}  // namespace CorvaneScanner
