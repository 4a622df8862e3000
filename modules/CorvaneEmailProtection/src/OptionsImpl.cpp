#include "OptionsImpl.h"

#include "CorvaneEmailProtection/Settings.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <exception>
#include <stdexcept>

namespace CorvaneEmailProtection {
namespace Detail {

namespace {
const char OptionsFunction[] = "CorvaneEmailProtection::Detail::OptionsImpl::";
}

OptionsImpl::OptionsImpl(const boost::intrusive_ptr<SignalsImpl>& signals,
                         const boost::weak_ptr<sqlitepp::session>& session)
    : signals_(signals), session_(session) {
    CreateTable();
}

void OptionsImpl::CreateTable() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) return;
    try {
        session->exec(
            "CREATE TABLE IF NOT EXISTS pop3_interceptor(id INTEGER PRIMARY KEY, email_protection_enabled INTEGER NOT "
            "NULL)");
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG(std::string(OptionsFunction) + "CreateTable", Logger::LevelError,
                                     StringHelper::ToWide(e.what()));
    }
}

void OptionsImpl::EmailProtectionEnable(bool enable) {
    CORVANE_EMAIL_PROTECTION_LOG(std::string(OptionsFunction) + "EmailProtectionEnable", Logger::LevelInfo,
                                 L"Email protection enabled, value: " << (enable ? 1 : 0));
    // Announced only once stored: the director's copy follows the signal, and a copy that differs from what the
    // getter reads would have the interface say one thing while the module does the other.
    SaveEmailProtectionEnable(enable);
    signals_->enabled(enable);
}

void OptionsImpl::SaveEmailProtectionEnable(bool enable) {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        CORVANE_EMAIL_PROTECTION_LOG(std::string(OptionsFunction) + "SaveEmailProtectionEnable", Logger::LevelError,
                                     L"No database: the switch was not changed");
        throw std::runtime_error(
            "e-mail protection's switch could not be stored: e-mail protection's store is not open");
    }
    try {
        sqlitepp::statement st(*session);
        st << "INSERT OR REPLACE INTO pop3_interceptor VALUES(1, :email_protection_enabled)", sqlitepp::use(enable);
        st.exec();
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG(std::string(OptionsFunction) + "SaveEmailProtectionEnable", Logger::LevelError,
                                     StringHelper::ToWide(e.what()));
        throw CorvaneCommon::StoreWriteFailed("e-mail protection's switch could not be stored", e);
    }
}

bool OptionsImpl::EmailProtectionEnabled() { return LoadBoolOption("email_protection_enabled"); }

bool OptionsImpl::LoadBoolOption(const std::string& column) {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) return true;
    try {
        bool value = true;
        sqlitepp::statement st(*session);
        st << "SELECT " + column + " FROM pop3_interceptor WHERE id = 1", sqlitepp::into(value);
        if (!st.exec()) return true;
        return value;
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG(std::string(OptionsFunction) + "LoadBoolOption", Logger::LevelError,
                                     StringHelper::ToWide(e.what()));
    }
    return true;
}

std::int32_t OptionsImpl::CurrentLocale() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    return currentLocale_;
}

void OptionsImpl::CurrentLocale(std::int32_t locale) {
    CORVANE_EMAIL_PROTECTION_LOG(std::string(OptionsFunction) + "CurrentLocale", Logger::LevelDebug,
                                 L"Current locale = " << locale);
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    currentLocale_ = locale;
}

void OptionsImpl::Reset() { EmailProtectionEnable(Setting::Enabled::DefaultValue()); }

}  // namespace Detail
}  // namespace CorvaneEmailProtection
