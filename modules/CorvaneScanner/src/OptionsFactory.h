#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/IOptions.h"
#include "ScannerSignalsImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <map>

namespace sqlitepp {
class session;
}

namespace CorvaneScanner {
namespace Detail {

// The option sets of the four scan types over Options/Scanner.db. The database is opened once, here; when that
// fails the module runs without it for the factory's whole life (the sets and lists log "No session"). The map is
// complete when the constructor returns and never changes, so Query takes no lock.
class OptionsFactory {
  public:
    explicit OptionsFactory(boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals);
    ~OptionsFactory();
    OptionsFactory(const OptionsFactory&) = delete;
    OptionsFactory& operator=(const OptionsFactory&) = delete;

    // Throws ExceptionHelper::Exception "Unknown scan type. Scan Type: " and the type's text for a type outside
    // the four.
    boost::intrusive_ptr<IOptions> Query(CorvaneCommon::ScanType::Enum scanType) const;

    static boost::filesystem::path DatabasePath();

  private:
    void CreateSession();

    boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals_;
    boost::shared_ptr<sqlitepp::session> session_;
    std::map<CorvaneCommon::ScanType::Enum, boost::intrusive_ptr<IOptions>> options_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
