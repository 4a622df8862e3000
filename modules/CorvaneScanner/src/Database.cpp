#include "Database.h"

#include "Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/exception/diagnostic_information.hpp>

#include <stdexcept>

namespace CorvaneScanner {

Database::Database(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> engine,
                   boost::shared_ptr<const TimeHelper::Clock> clock)
    : engine_(std::move(engine)), clock_(std::move(clock)) {}

Database::~Database() {
    boost::lock_guard<boost::mutex> lock(threadMutex_);
    if (thread_.joinable()) {
        thread_.interrupt();
        thread_.join();
    }
}

boost::signals2::connection Database::ConnectOutOfDate(const boost::function<void()>& slot) {
    return outOfDate_.connect(slot);
}

void Database::StartVersionCheck() {
    boost::lock_guard<boost::mutex> lock(threadMutex_);
    if (thread_.joinable()) return;
    thread_ = boost::thread([this] { RunVersionCheck(); });
}

Database::Information Database::ReadInformation() {
    Information information;
    if (!engine_) return information;
    const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> scanner = engine_->Scanner();
    if (!scanner) return information;
    std::uint32_t number = 0;
    std::uint32_t seconds = 0;
    scanner->DatabaseInformation(&number, &seconds, true);
    information.number = number;
    information.releaseTime =
        boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1)) + boost::posix_time::seconds(seconds);
    return information;
}

bool Database::IsUpToDateInternal() {
    try {
        const Information information = ReadInformation();
        const boost::posix_time::ptime now = TimeHelper::ToUniversalTime(clock_->Now());
        if (now.is_special()) throw std::runtime_error("could not convert calendar time to UTC time");
        // Without a release time the age is unknown, and definitions of unknown age are not trusted as current.
        if (information.releaseTime.is_special()) {
            CORVANE_SCANNER_LOG(Detail::DatabaseFunction, "IsUpToDateInternal", Logger::LevelDebug,
                                L"release_date = not-a-date-time");
            return false;
        }
        const std::int64_t deltaHours = (now - information.releaseTime).hours();
        CORVANE_SCANNER_LOG(Detail::DatabaseFunction, "IsUpToDateInternal", Logger::LevelDebug,
                            L"release_date = "
                                << StringHelper::ToWide(boost::posix_time::to_iso_string(information.releaseTime))
                                << L". delta_hours = " << deltaHours);
        return deltaHours <= MaximumAgeHours;
    } catch (const boost::thread_interrupted&) {
        throw;
    } catch (...) {
        CORVANE_SCANNER_LOG(Detail::DatabaseFunction, "IsUpToDateInternal", Logger::LevelError,
                            StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return false;
    }
}

bool Database::IsUpToDate() {
    if (upToDate_.load() != 0) return true;
    const bool upToDate = IsUpToDateInternal();
    upToDate_.exchange(upToDate ? 1 : 0);
    return upToDate;
}

void Database::DatabaseInfo(std::uint32_t& number, std::wstring& releaseTime) {
    try {
        const Information information = ReadInformation();
        number = information.number;
        releaseTime = StringHelper::ToWide(boost::posix_time::to_iso_string(information.releaseTime));
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(Detail::DatabaseFunction, "DatabaseInfo", Logger::LevelError,
                            StringHelper::ToWide(error.what()));
    }
}

void Database::RunVersionCheck() {
    CORVANE_SCANNER_LOG(Detail::DatabaseFunction, "StartVersionCheck", Logger::LevelDebug, L"started version check");
    try {
        for (;;) {
            boost::this_thread::interruption_point();
            const bool upToDate = IsUpToDateInternal();
            upToDate_.exchange(upToDate ? 1 : 0);
            if (!upToDate) {
                CORVANE_SCANNER_LOG(Detail::DatabaseFunction, "StartVersionCheck", Logger::LevelDebug,
                                    L"definitions out of date");
                try {
                    outOfDate_();
                } catch (const boost::thread_interrupted&) {
                    throw;
                } catch (...) {
                    CORVANE_SCANNER_LOG(Detail::DatabaseFunction, "StartVersionCheck", Logger::LevelError,
                                        StringHelper::ToWide(boost::current_exception_diagnostic_information()));
                }
            }
            const boost::posix_time::ptime checked = TimeHelper::ToUniversalTime(clock_->Now());
            clock_->SleepUntil(TimeHelper::FromUniversalTime(checked + boost::posix_time::hours(1)));
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        CORVANE_SCANNER_LOG(Detail::DatabaseFunction, "StartVersionCheck", Logger::LevelError,
                            StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

}  // namespace CorvaneScanner
