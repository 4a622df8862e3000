#include "OptionsImpl.h"

#include "CorvaneEmailProtection/Settings.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace CorvaneEmailProtection {
namespace Detail {

namespace {

const char OptionsFunction[] = "CorvaneEmailProtection::Detail::OptionsImpl::";

// The module's columns of a setting's row: the object that keeps it, and for the options' own their column and its
// type (none for the anti-spam engine's, which keeps its own store).
enum class Holder { Options, AntiSpam };
struct SettingColumn {
    Holder holder;
    const char* name;
    const char* type;
};

template <class Row>
constexpr SettingColumn ColumnOf();
#define CORVANE_DETAIL_EMAIL_COLUMN_OF(getter_, holder_, ...) \
    CORVANE_DETAIL_EMAIL_COLUMN_OF_##holder_(getter_, __VA_ARGS__)
#define CORVANE_DETAIL_EMAIL_COLUMN_OF_Options(getter_, column_, type_) \
    template <>                                                         \
    constexpr SettingColumn ColumnOf<Setting::getter_>() {              \
        return {Holder::Options, #column_, #type_};                     \
    }
#define CORVANE_DETAIL_EMAIL_COLUMN_OF_AntiSpam(getter_, ...) \
    template <>                                               \
    constexpr SettingColumn ColumnOf<Setting::getter_>() {    \
        return {Holder::AntiSpam, nullptr, nullptr};          \
    }
CORVANE_EMAILPROTECTION_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, CORVANE_DETAIL_EMAIL_COLUMN_OF)
#undef CORVANE_DETAIL_EMAIL_COLUMN_OF_AntiSpam
#undef CORVANE_DETAIL_EMAIL_COLUMN_OF_Options
#undef CORVANE_DETAIL_EMAIL_COLUMN_OF

// Runs `each(row)` for the settings these options keep in pop3_interceptor.
template <class Each>
void ForEachKept(Each each) {
    CorvaneCommon::Settings::ForEach(Setting::All(), [&each](auto row) {
        if constexpr (ColumnOf<decltype(row)>().holder == Holder::Options) each(row);
    });
}

// The switch alone is kept here: its write replaces the whole row.
static_assert(ColumnOf<Setting::Enabled>().holder == Holder::Options, "the switch is the options' own");

}  // namespace

OptionsImpl::OptionsImpl(const boost::intrusive_ptr<SignalsImpl>& signals,
                         const boost::weak_ptr<sqlitepp::session>& session)
    : signals_(signals), session_(session) {
    CreateTable();
    AddMissingColumns();
}

void OptionsImpl::AddMissingColumns() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) return;
    try {
        ForEachKept([&session](auto row) {
            const SettingColumn column = ColumnOf<decltype(row)>();
            std::int32_t found = 0;
            sqlitepp::statement st(*session);
            st << "SELECT count(*) FROM pragma_table_info('pop3_interceptor') WHERE name = :name",
                sqlitepp::into(found), sqlitepp::use(std::string(column.name));
            st.exec();
            // Without NOT NULL, which SQLite refuses for a column added without a default: the rows there read NULL,
            // the setting's default.
            if (found == 0)
                session->exec(std::string("ALTER TABLE pop3_interceptor ADD COLUMN ") + column.name + " " +
                              column.type);
        });
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG(std::string(OptionsFunction) + "AddMissingColumns", Logger::LevelError,
                                     StringHelper::ToWide(e.what()));
    }
}

void OptionsImpl::CreateTable() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) return;
    try {
        std::string columns;
        ForEachKept([&columns](auto row) {
            columns +=
                std::string(", ") + ColumnOf<decltype(row)>().name + " " + ColumnOf<decltype(row)>().type + " NOT NULL";
        });
        session->exec("CREATE TABLE IF NOT EXISTS pop3_interceptor(id INTEGER PRIMARY KEY" + columns + ")");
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
        const char* const column = ColumnOf<Setting::Enabled>().name;
        st << std::string("INSERT OR REPLACE INTO pop3_interceptor(id, ") + column + ") VALUES(1, :" + column + ")",
            sqlitepp::use(enable);
        st.exec();
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG(std::string(OptionsFunction) + "SaveEmailProtectionEnable", Logger::LevelError,
                                     StringHelper::ToWide(e.what()));
        throw CorvaneCommon::StoreWriteFailed("e-mail protection's switch could not be stored", e);
    }
}

bool OptionsImpl::EmailProtectionEnabled() { return LoadOption<Setting::Enabled>(); }

template <class Row>
typename Row::Value OptionsImpl::LoadOption() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) return Row::DefaultValue();
    try {
        std::optional<typename Row::Value> value;
        sqlitepp::statement st(*session);
        st << std::string("SELECT ") + ColumnOf<Row>().name + " FROM pop3_interceptor WHERE id = 1",
            sqlitepp::into(value);
        if (!st.exec() || !value) return Row::DefaultValue();
        return *value;
    } catch (const std::exception& e) {
        CORVANE_EMAIL_PROTECTION_LOG(std::string(OptionsFunction) + "LoadBoolOption", Logger::LevelError,
                                     StringHelper::ToWide(e.what()));
    }
    return Row::DefaultValue();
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
