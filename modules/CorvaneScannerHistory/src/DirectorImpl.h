#pragma once

#include "CorvaneScannerHistory/IDirector.h"
#include "CorvaneScannerHistory/IParameters.h"
#include "Reserve.h"
#include "SignalsImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace sqlitepp {
class session;
}

namespace CorvaneScannerHistory {
namespace Detail {

// The scan history's director: opens History/Scanner.db once and makes the one report collection. Nothing in it
// changes after construction, so its two getters need no lock. It holds the only strong reference to the
// session: record objects keep weak ones, so the database closes with the director (once no operation is
// running on it) while objects still held elsewhere go on failing with "No session".
template <class Interface>
class DirectorImpl : public Interface {
  public:
    // Throws ExceptionHelper::Exception (a boost exception, which the kernel answers by leaving the module out)
    // when the database cannot be opened or is not a database; the cause is logged first.
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);

    // No reports while the store is kept closed (Closed).
    boost::intrusive_ptr<IReports> Reports() override;
    boost::intrusive_ptr<ISignals> Signals() override;
    std::string Closed() override;
    bool KeepReserve() override;
    bool ReleaseReserve() override;

    // History/Scanner.db in the suite's data folder.
    static boost::filesystem::path DatabasePath();

  private:
    void CreateSession();
    // The store's opening: brings it up to date (HistoryRecords) or keeps it closed, with why in closed_.
    void BringUpToDate();

    // Declaration order is destruction order reversed: the reports go first, then the session, the signals and
    // the parameters.
    boost::intrusive_ptr<IParameters> parameters_;
    boost::intrusive_ptr<SignalsImpl<ISignals>> signals_;
    boost::shared_ptr<sqlitepp::session> session_;
    boost::intrusive_ptr<IReports> reports_;
    std::string closed_;
    // Beside the database: "Scanner.db.reserve".
    Reserve reserve_{DatabasePath().string() + ".reserve"};
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
