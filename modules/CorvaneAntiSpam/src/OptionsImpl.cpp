#include "OptionsImpl.h"

#include "Error.h"
#include "FileSystemHelper/Folder.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/exception/diagnostic_information.hpp>

#include <stdexcept>

namespace CorvaneAntiSpam {
namespace Detail {

namespace {

const char* const LevelColumn = "aggresivity_level";
const wchar_t* const LevelSetting = L"/eml/global/AggressivityLevel";
const std::int32_t DefaultEngineValue = 4;

std::wstring What(const std::exception& error) { return StringHelper::ToWide(error.what()); }

}  // namespace

OptionsImpl::OptionsImpl(const LibraryWeakPtr& library, const boost::intrusive_ptr<SignalsImpl>& signals)
    : library_(library), signals_(signals) {
    setSettings_.emplace(DllHelper::Converter::SharedFromWeak(library_), "BDAntispamSDK_SetSettings");
    CreateOptionsDb();
    CreateTable();
    NormalizeTable();
    // Through the interface, as any caller would: the engine gets the stored level and the row is written. A start
    // on a full disk still starts: the failure is logged, and the engine works with the level read.
    IOptions& self = *this;
    try {
        self.AggresivityLevel(self.AggresivityLevel());
    } catch (const std::exception& error) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, What(error));
    }
}

OptionsImpl::~OptionsImpl() {
    setSettings_.reset();
    session_.close();
}

boost::filesystem::path OptionsImpl::DatabasePath() { return CorvaneCommon::DataFolder() / "Options" / "AntiSpam.db"; }

std::int32_t OptionsImpl::EngineValue(ProtectionLevel::Enum level) {
    switch (level) {
        case ProtectionLevel::Medium:
            return 4;
        case ProtectionLevel::High:
            return 9;
        default:
            return 0;
    }
}

ProtectionLevel::Enum OptionsImpl::Level(std::int32_t engineValue) {
    if (engineValue == 0) return ProtectionLevel::Low;
    if (engineValue == 9) return ProtectionLevel::High;
    return ProtectionLevel::Medium;
}

void OptionsImpl::CreateOptionsDb() {
    try {
        const boost::filesystem::path path = DatabasePath();
        // Made through held descriptors with the data tree's mode; a failure shows as the open's error.
        FileSystemHelper::Folder::Create(path.parent_path(), 0755);
        session_.open(path.string());
    } catch (const std::exception& error) {
        session_.close();
        CORVANE_ANTISPAM_LOG(Logger::LevelError, What(error));
    }
}

void OptionsImpl::CreateTable() {
    try {
        session_.exec(
            "CREATE TABLE IF NOT EXISTS anti_spam(id INTEGER PRIMARY KEY, aggresivity_level INTEGER NOT NULL)");
    } catch (const std::exception& error) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, What(error));
    }
}

void OptionsImpl::NormalizeTable() {
    try {
        int columns = 0;
        {
            sqlitepp::statement select(session_);
            select << "SELECT * FROM anti_spam";
            columns = select.column_count();
        }
        if (columns == 2) return;
        DropTable();
        CreateTable();
    } catch (const std::exception& error) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, What(error));
    }
}

void OptionsImpl::DropTable() {
    try {
        session_.exec("DROP TABLE anti_spam");
    } catch (const std::exception& error) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, What(error));
    }
}

std::int32_t OptionsImpl::LoadIntOption(const char* column) {
    std::int32_t value = DefaultEngineValue;
    try {
        // The column is one of this file's constants, never a caller's text.
        sqlitepp::statement select(session_);
        select << "SELECT " + std::string(column) + " FROM anti_spam WHERE id = 1", sqlitepp::into(value);
        if (!select.exec()) value = DefaultEngineValue;
    } catch (const std::exception& error) {
        CORVANE_ANTISPAM_LOG(Logger::LevelInfo, What(error));
        value = DefaultEngineValue;
    }
    return value;
}

void OptionsImpl::SaveAgresivityLevelOption(std::int32_t engineValue) {
    try {
        sqlitepp::statement insert(session_);
        insert << "insert or replace into anti_spam(id, aggresivity_level) values(1, :aggresivity_level)",
            sqlitepp::use(engineValue);
        insert.exec();
    } catch (const std::exception& error) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, What(error));
        throw CorvaneCommon::StoreWriteFailed("the anti-spam level could not be stored", error);
    }
}

void OptionsImpl::SetSessionSetting(const std::wstring& name, const std::wstring& value) {
    const std::string message = "Couldn't set session setting " + StringHelper::ToNarrow(name) + " to value " +
                                StringHelper::ToNarrow(value) + ". ";
    // The engine library stays loaded for the call; a holder of these options that outlived the director gets a
    // logged failure, never a call into an unloaded library.
    const LibraryPtr library = DllHelper::Converter::SharedFromWeak(library_);
    const std::u16string nameText = StringHelper::ToUtf16(name);
    const std::u16string valueText = StringHelper::ToUtf16(value);
    Error::CheckErrors((*setSettings_)(nameText.c_str(), valueText.c_str()), message);
}

ProtectionLevel::Enum OptionsImpl::AggresivityLevel() { return Level(LoadIntOption(LevelColumn)); }

void OptionsImpl::AggresivityLevel(ProtectionLevel::Enum level) {
    std::lock_guard<std::recursive_mutex> lock(setterMutex_);
    const std::int32_t engineValue = EngineValue(level);
    // Engine first: a refused level is neither stored nor announced.
    try {
        SetSessionSetting(LevelSetting, std::to_wstring(engineValue));
    } catch (const std::exception&) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        throw std::runtime_error("the anti-spam engine did not take the level");
    }
    try {
        SaveAgresivityLevelOption(engineValue);
    } catch (const std::exception&) {
        // The engine goes back to the stored level: the mail is filtered as the settings every program reads say.
        try {
            SetSessionSetting(LevelSetting, std::to_wstring(LoadIntOption(LevelColumn)));
        } catch (const std::exception&) {
            CORVANE_ANTISPAM_LOG(Logger::LevelError,
                                 StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        }
        throw;
    }
    // A slot that throws must not undo the stored change, nor reach the caller that only asked for it.
    try {
        signals_->FireAggresivityLevelChanged(level);
    } catch (const std::exception& error) {
        CORVANE_ANTISPAM_LOG(Logger::LevelError, What(error));
    }
}

void OptionsImpl::Reset() {
    CORVANE_ANTISPAM_LOG(Logger::LevelInfo, L"Resetting antispam options");
    IOptions& self = *this;
    self.AggresivityLevel(ProtectionLevel::Medium);
}

}  // namespace Detail
}  // namespace CorvaneAntiSpam
