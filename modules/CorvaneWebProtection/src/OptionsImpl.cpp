#include "OptionsImpl.h"

#include "CorvaneWebProtection/Settings.h"
#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Folder.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StoredSettings.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include <exception>

namespace CorvaneWebProtection {
namespace Detail {

namespace {

// Spelled as the suite's logs have always spelled it, whatever compiler built the library.
const std::string Function = "CorvaneWebProtection::Detail::OptionsImpl<struct CorvaneWebProtection::IOptions>::";

}  // namespace

template <class Interface>
OptionsImpl<Interface>::OptionsImpl(const boost::intrusive_ptr<Signals>& signals) : signals_(signals) {
    blockPage_.Prepare(currentLocale_);
    CreateSession();
    CreateTables();
    if (ReadOldOptions()) DropOldTable();
}

template <class Interface>
boost::filesystem::path OptionsImpl<Interface>::DatabasePath() {
    return CorvaneCommon::DataFolder() / "Options" / "WebProtection.db";
}

template <class Interface>
void OptionsImpl<Interface>::CreateSession() {
    const boost::filesystem::path path = DatabasePath();
    std::string failure;
    try {
        boost::system::error_code error;
        const boost::filesystem::file_status status = boost::filesystem::status(path.parent_path(), error);
        // A folder that cannot be made shows up as the open's failure below.
        if (status.type() == boost::filesystem::status_error || status.type() == boost::filesystem::file_not_found)
            FileSystemHelper::Folder::Create(path.parent_path(), 0755);
        session_ = boost::make_shared<sqlitepp::session>(path.string());
    } catch (const std::exception& e) {
        failure = e.what();
        CORVANE_WEB_PROTECTION_LOG(Function + "CreateSession", Logger::LevelError, e.what());
    }
    if (!session_ || !session_->is_open())
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't open the web protection settings " + path.string() + ": " + failure));
}

template <class Interface>
void OptionsImpl<Interface>::CreateTables() {
    CORVANE_WEB_PROTECTION_LOG(Function + "CreateTables", Logger::LevelInfo, L"Create tables");
    // In the rows' order, each table once.
    CorvaneCommon::Settings::ForEach(Setting::All(), [this](auto row) {
        using Row = decltype(row);
        if constexpr (StoredBy<Row>(Holder::Options)) {
            const std::wstring table = StoredAtOf<Row>().table;
            if (tables_.count(table) == 0)
                tables_[table] = boost::make_shared<OptionsTable>(session_, table, SettingWordsOf(table));
        }
    });
}

template <class Interface>
bool OptionsImpl<Interface>::ReadOldOptions() {
    CORVANE_WEB_PROTECTION_LOG(Function + "ReadOldOptions", Logger::LevelInfo, L"Reading old options");
    bool webProtection = true;
    bool phishingDetection = true;
    bool adultContentDetection = false;
    try {
        sqlitepp::statement st(*session_);
        st << "SELECT phishing_detection_enabled, adult_content_detection_enabled, web_protection_enabled FROM "
              "http_interceptor WHERE id = 1",
            sqlitepp::into(phishingDetection), sqlitepp::into(adultContentDetection), sqlitepp::into(webProtection);
        st.exec();
    } catch (const std::exception& e) {
        // The normal case once the old table is gone.
        CORVANE_WEB_PROTECTION_LOG(Function + "ReadOldOptions", Logger::LevelInfo, e.what());
        return true;
    }
    try {
        WebProtectionEnable(webProtection);
        PhishingDetectionEnable(phishingDetection);
        AdultContentDetectionEnable(adultContentDetection);
    } catch (const std::exception& e) {
        // The old table stays for the next start: the module starts with the defaults meanwhile.
        CORVANE_WEB_PROTECTION_LOG(Function + "ReadOldOptions", Logger::LevelError, e.what());
        return false;
    }
    return true;
}

template <class Interface>
void OptionsImpl<Interface>::DropOldTable() {
    try {
        session_->exec("DROP TABLE IF EXISTS http_interceptor");
    } catch (const sqlitepp::exception& e) {
        CORVANE_WEB_PROTECTION_LOG(Function + "DropOldTable", Logger::LevelError, e.what());
    }
}

template <class Interface>
template <class Row>
bool OptionsImpl<Interface>::Read() {
    static_assert(StoredBy<Row>(Holder::Options), "a setting the options keep");
    bool value = Row::DefaultValue();
    tables_.at(StoredAtOf<Row>().table)->GetOptionValue(StoredAtOf<Row>().name, value);
    return value;
}

template <class Interface>
template <class Row>
void OptionsImpl<Interface>::Write(bool value) {
    static_assert(StoredBy<Row>(Holder::Options), "a setting the options keep");
    tables_.at(StoredAtOf<Row>().table)->SetOptionValue(StoredAtOf<Row>().name, value);
}

template <class Interface>
void OptionsImpl<Interface>::WebProtectionEnable(bool value) {
    CORVANE_WEB_PROTECTION_LOG(Function + "WebProtectionEnable", Logger::LevelInfo,
                               L"Web protection enable, value: " << value);
    Write<Setting::Enabled>(value);
    signals_->enabled(value);
}

template <class Interface>
bool OptionsImpl<Interface>::WebProtectionEnabled() {
    return Read<Setting::Enabled>();
}

template <class Interface>
void OptionsImpl<Interface>::PhishingDetectionEnable(bool value) {
    CORVANE_WEB_PROTECTION_LOG(Function + "PhishingDetectionEnable", Logger::LevelInfo,
                               L"Phishing filtering enable, value: " << value);
    Write<Setting::PhishingDetectionEnabled>(value);
    signals_->phishingDetectionEnabled(value);
}

template <class Interface>
bool OptionsImpl<Interface>::PhishingDetectionEnabled() {
    return WebProtectionEnabled() && Read<Setting::PhishingDetectionEnabled>();
}

template <class Interface>
void OptionsImpl<Interface>::AdultContentDetectionEnable(bool value) {
    CORVANE_WEB_PROTECTION_LOG(Function + "AdultContentDetectionEnable", Logger::LevelInfo,
                               L"Adult content filtering enable, value: " << value);
    Write<Setting::AdultContentDetectionEnabled>(value);
    signals_->adultContentDetectionEnabled(value);
}

template <class Interface>
bool OptionsImpl<Interface>::AdultContentDetectionEnabled() {
    return WebProtectionEnabled() && Read<Setting::AdultContentDetectionEnabled>();
}

template <class Interface>
bool OptionsImpl<Interface>::AdultContentDetectionIgnoreWebProtectionEnabled() {
    return Read<Setting::AdultContentDetectionEnabled>();
}

template <class Interface>
void OptionsImpl<Interface>::MalwareUrlsDetectionEnable(bool value) {
    CORVANE_WEB_PROTECTION_LOG(Function + "MalwareUrlsDetectionEnable", Logger::LevelInfo,
                               L"MalwareUrls detection. Enable : " << value);
    Write<Setting::MalwareUrlsDetectionEnabled>(value);
    signals_->malwareUrlsDetectionEnabled(value);
}

template <class Interface>
bool OptionsImpl<Interface>::MalwareUrlsDetectionEnabled() {
    return WebProtectionEnabled() && Read<Setting::MalwareUrlsDetectionEnabled>();
}

template <class Interface>
void OptionsImpl<Interface>::MalwareScannerEnable(bool value) {
    CORVANE_WEB_PROTECTION_LOG(Function + "MalwareScannerEnable", Logger::LevelInfo,
                               L"MalwareScanner. Enable : " << value);
    Write<Setting::MalwareScannerEnabled>(value);
    signals_->malwareScannerEnabled(value);
}

template <class Interface>
bool OptionsImpl<Interface>::MalwareScannerEnabled() {
    return WebProtectionEnabled() && Read<Setting::MalwareScannerEnabled>();
}

template <class Interface>
void OptionsImpl<Interface>::CurrentLocale(std::int32_t locale) {
    boost::lock_guard<boost::recursive_mutex> lock(blockPageLock_);
    CORVANE_WEB_PROTECTION_LOG(Function + "CurrentLocale", Logger::LevelDebug, L"Current locale = " << locale);
    currentLocale_ = locale;
    blockPage_.Prepare(locale);
}

template <class Interface>
std::string OptionsImpl<Interface>::BlockPageFor(const std::wstring& url) {
    boost::lock_guard<boost::recursive_mutex> lock(blockPageLock_);
    return blockPage_.Render(url);
}

template <class Interface>
void OptionsImpl<Interface>::ResetWebProtection() {
    // Through the interface, so each switch is logged and announced as a user's change would be.
    Interface& options = *this;
    options.WebProtectionEnable(Setting::Enabled::DefaultValue());
    options.PhishingDetectionEnable(Setting::PhishingDetectionEnabled::DefaultValue());
    options.MalwareScannerEnable(Setting::MalwareScannerEnabled::DefaultValue());
    options.MalwareUrlsDetectionEnable(Setting::MalwareUrlsDetectionEnabled::DefaultValue());
}

template <class Interface>
void OptionsImpl<Interface>::ResetAdultContentDetection() {
    Interface& options = *this;
    options.WebProtectionEnable(Setting::Enabled::DefaultValue());
    options.AdultContentDetectionEnable(Setting::AdultContentDetectionEnabled::DefaultValue());
}

template class OptionsImpl<IOptions>;

}  // namespace Detail
}  // namespace CorvaneWebProtection
