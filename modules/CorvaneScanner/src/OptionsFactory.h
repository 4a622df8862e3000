#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/IOptions.h"
#include "ScannerSignalsImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace sqlitepp {
class session;
}

namespace CorvaneScanner {
namespace Detail {

// The option sets of the four scan types over Options/Scanner.db. The database is opened once, here; when that
// fails the module runs without it for the factory's whole life (the sets and lists log "No session"). `options_`
// (the machine's sets and root's own) is complete when the constructor returns and never changes, so Query of a
// type takes no lock; the other users' custom and context-menu sets are made at their first query, under
// `userMutex_`, and kept for the factory's life.
class OptionsFactory {
  public:
    explicit OptionsFactory(boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals);
    ~OptionsFactory();
    OptionsFactory(const OptionsFactory&) = delete;
    OptionsFactory& operator=(const OptionsFactory&) = delete;

    // Throws ExceptionHelper::Exception "Unknown scan type. Scan Type: " and the type's text for a type outside
    // the four.
    boost::intrusive_ptr<IOptions> Query(CorvaneCommon::ScanType::Enum scanType) const;
    // The set of that type as user `user` keeps it (IScanner::OptionsOf); throws as Query does.
    boost::intrusive_ptr<IOptions> Query(CorvaneCommon::ScanType::Enum scanType, std::uint32_t user);
    static bool KeptPerUser(CorvaneCommon::ScanType::Enum scanType);
    // The bytes of the paths every user who may not use the data folder's reserve keeps in their lists of that type
    // together (IScanner::UsersScanPathBytes); 0 without the store.
    std::uint64_t UsersPathBytes(CorvaneCommon::ScanType::Enum scanType) const;

    static boost::filesystem::path DatabasePath();

  private:
    void CreateSession();
    boost::intrusive_ptr<IOptions> MakeUserSet(CorvaneCommon::ScanType::Enum scanType, std::uint32_t user) const;

    boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals_;
    boost::shared_ptr<sqlitepp::session> session_;
    std::map<CorvaneCommon::ScanType::Enum, boost::intrusive_ptr<IOptions>> options_;
    std::mutex userMutex_;
    std::map<std::pair<CorvaneCommon::ScanType::Enum, std::uint32_t>, boost::intrusive_ptr<IOptions>> userOptions_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
