#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/IOptions.h"
#include "CorvaneScanner/IScanPaths.h"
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

// The switches of a set that is fixed in code.
struct FixedOptionValues {
    bool scanArchives;
    bool scanEmail;
    bool deepScan;
    bool scanProcesses;
    bool scanCookies;
    bool scanRegistry;
    bool scanRootkits;
    bool smartScan;
    bool scanBootSectors;
};

// A set fixed in code: the getters answer the values without any lock or database access, and every setter
// throws the set's message; nothing is stored and nothing is signalled.
template <class Base>
class FixedScanOptionsImpl : public Base {
  public:
    FixedScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                         boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals,
                         CorvaneCommon::ScanType::Enum scanType, const FixedOptionValues& values, const char* refusal,
                         std::optional<std::uint32_t> user = std::nullopt)
        : Base(std::move(session), std::move(signals), scanType, user), values_(values), refusal_(refusal) {}

    bool ScanArchives() override { return values_.scanArchives; }
    void ScanArchives(bool) override { Throw(); }
    bool ScanEmail() override { return values_.scanEmail; }
    void ScanEmail(bool) override { Throw(); }
    bool DeepScan() override { return values_.deepScan; }
    void DeepScan(bool) override { Throw(); }
    bool ScanProcesses() override { return values_.scanProcesses; }
    void ScanProcesses(bool) override { Throw(); }
    bool ScanCookies() override { return values_.scanCookies; }
    void ScanCookies(bool) override { Throw(); }
    bool ScanRegistry() override { return values_.scanRegistry; }
    void ScanRegistry(bool) override { Throw(); }
    bool ScanRootkits() override { return values_.scanRootkits; }
    void ScanRootkits(bool) override { Throw(); }
    bool SmartScan() override { return values_.smartScan; }
    void SmartScan(bool) override { Throw(); }
    bool ScanBootSectors() override { return values_.scanBootSectors; }
    void ScanBootSectors(bool) override { Throw(); }

  protected:
    [[noreturn]] void Throw() const;

  private:
    const FixedOptionValues values_;
    const char* const refusal_;
};

template <class Base>
class QuickScanOptionsImpl : public FixedScanOptionsImpl<Base> {
  public:
    QuickScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                         boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals)
        : FixedScanOptionsImpl<Base>(std::move(session), std::move(signals), CorvaneCommon::ScanType::Quick,
                                     FixedOptionValues{true, false, false, true, true, true, false, true, false},
                                     "Quick scan options couldn't be changed") {}
};

template <class Base>
class FullScanOptionsImpl : public FixedScanOptionsImpl<Base> {
  public:
    FullScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                        boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals)
        : FixedScanOptionsImpl<Base>(std::move(session), std::move(signals), CorvaneCommon::ScanType::Full,
                                     FixedOptionValues{true, false, false, true, true, true, true, true, true},
                                     "Full scan options couldn't be changed") {}
};

template <class Base>
class ContextMenuScanOptionsImpl : public FixedScanOptionsImpl<Base> {
  public:
    ContextMenuScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                               boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals, std::uint32_t user)
        : FixedScanOptionsImpl<Base>(std::move(session), std::move(signals), CorvaneCommon::ScanType::ContextMenu,
                                     FixedOptionValues{true, false, true, false, false, false, false, true, false},
                                     "Context menu scan options couldn't be changed", user) {}
};

}  // namespace Detail
}  // namespace CorvaneScanner
