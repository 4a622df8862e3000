#include "DirectorImpl.h"

#include "ExceptionHelper/Exception.h"
#include "HistoryRecords.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "ReportsImpl.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <cstdint>

namespace CorvaneScannerHistory {
namespace Detail {

template <class Interface>
DirectorImpl<Interface>::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)) {
    try {
        signals_ = DllHelper::Create<SignalsImpl<ISignals>>();
        CreateSession();
        BringUpToDate();
        if (session_) reports_ = DllHelper::Create<ReportsImpl<IReports>>(session_, signals_);
        reserve_.Keep();
    } catch (const boost::exception&) {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(boost::current_exception_diagnostic_information()));
    }
}

template <class Interface>
boost::intrusive_ptr<IReports> DirectorImpl<Interface>::Reports() {
    return reports_;
}

template <class Interface>
std::string DirectorImpl<Interface>::Closed() {
    return closed_;
}

// A store that cannot be brought up to date is never used as it is: on the old schema a report would get the id of a
// deleted newest one and a deletion would leave its rows behind. The session goes, so nothing reads or writes it,
// and the next opening (the service's next start) tries again.
template <class Interface>
void DirectorImpl<Interface>::BringUpToDate() {
    try {
        HistoryRecords::BringUpToDate(*session_);
    } catch (const std::exception& error) {
        closed_ = "the scan history could not be brought up to date (" + CorvaneCommon::StoreFailureReason(error) +
                  "): it stays closed until the service's next start";
        CORVANE_SCANNER_HISTORY_LOG(DirectorFunction, "BringUpToDate", Logger::LevelError,
                                    StringHelper::ToWide(closed_)
                                        << L". Error: " << StringHelper::ToWide(error.what()));
        session_.reset();
    }
}

template <class Interface>
boost::intrusive_ptr<ISignals> DirectorImpl<Interface>::Signals() {
    return signals_;
}

// Before each scan the store's room is topped up too, what the last scans took of it.
template <class Interface>
bool DirectorImpl<Interface>::KeepReserve() {
    if (session_) session_->hold_room(CorvaneCommon::StoreRoomOn(DatabasePath().parent_path()));
    return reserve_.Keep();
}

template <class Interface>
bool DirectorImpl<Interface>::ReleaseReserve() {
    return reserve_.Release();
}

template <class Interface>
boost::filesystem::path DirectorImpl<Interface>::DatabasePath() {
    return CorvaneCommon::DataFolder() / "History" / "Scanner.db";
}

template <class Interface>
void DirectorImpl<Interface>::CreateSession() {
    const boost::filesystem::path path = DatabasePath();
    // A folder that cannot be made shows up as the open's own error below.
    boost::system::error_code ignored;
    boost::filesystem::create_directories(path.parent_path(), ignored);

    try {
        // Paths of every user's scans: the service's user alone reads them.
        const auto session = boost::make_shared<sqlitepp::session>();
        session->open_private(path.string());
        // SQLite reads the file only at the first statement, so a file that is no database would otherwise
        // open fine and fail every later statement. Reading the schema finds it here, before the module is
        // handed out.
        std::int64_t tables = 0;
        sqlitepp::statement probe(*session);
        probe << "select count(*) from sqlite_master", sqlitepp::into(tables);
        probe.exec();
        probe.finalize();
        // Detections are stored a field at a time, each write its own commit. With the default rollback journal
        // every commit waits for two flushes to disk, which held a scan with many detections to about 85 of them a
        // second. A write-ahead log with normal synchronisation survives a crash of the service and stays
        // consistent after a power loss, which at worst takes the last commits before it. A file that cannot
        // switch (read-only) keeps its journal.
        session->exec("pragma journal_mode = wal");
        session->exec("pragma synchronous = normal");
        // The machine's scans are recorded on a data disk others filled.
        session->hold_room(CorvaneCommon::StoreRoomOn(path.parent_path()));
        session_ = session;
    } catch (const std::exception& error) {
        CORVANE_SCANNER_HISTORY_LOG(DirectorFunction, "CreateSession", Logger::LevelError,
                                    L"Couldn't open database. Path: " << StringHelper::ToWide(path.string())
                                                                      << L". Error: "
                                                                      << StringHelper::ToWide(error.what()));
        // The database library's error is no boost exception, and the kernel leaves out only modules whose
        // creation fails with one; anything else would end the kernel's start-up.
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't open database. Path: " + path.string() + ". Error: " + error.what()));
    }
}

template class DirectorImpl<IDirector>;

}  // namespace Detail
}  // namespace CorvaneScannerHistory
