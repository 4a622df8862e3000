#include "OptionsImpl.h"

#include "DllHelper/DllObject.h"
#include "FileSystemHelper/Folder.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StoredSettings.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CorvaneRealTimeProtection {
namespace Detail {

namespace {

using CorvaneAntiMalwareEngine::ScanAction;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace Setting = CorvaneRealTimeProtection::Setting;
using CorvaneCommon::Settings::ForEach;

// The tables, as they have always been laid out; the settings' tables and columns are their rows'. The options row
// also holds scan_files, which is not a setting.
std::vector<std::string> CreateTables() {
    const std::string options = StoredAtOf<Setting::Enabled>().table;
    const std::string scanOptions = StoredAtOf<Setting::MaxFileSize>().table;
    return {
        "create table if not exists " + options + "(id integer primary key, " + ColumnOf<Setting::Enabled>() +
            " integer, scan_files integer, " + ColumnOf<Setting::ScanNetworkFiles>() + " integer)",
        "create table if not exists " + std::string(AdvancedOptionsTable) +
            "(option integer primary key, enabled integer)",
        "create table if not exists " + std::string(StoredAtOf<Setting::ScanAction>().table) +
            "(id integer primary key, " + ColumnOf<Setting::ScanAction>() + " integer)",
        "create table if not exists " + scanOptions + "(id integer primary key, " +
            ColumnOf<Setting::FileSizeLimitEnabled>() + " integer, " + ColumnOf<Setting::MaxFileSize>() + " integer)",
    };
}

// The statement that reads the row's setting from row 1 of its table.
template <class Row>
std::string SelectOf() {
    return "select " + ColumnOf<Row>() + " from " + StoredAtOf<Row>().table + " where id=1";
}

// The table LoadOption reads the columns of by name.
constexpr std::string_view NamedOptionsTable = "options";

// Larger stored sizes read as 9999 MiB.
constexpr std::uint64_t MaxFileSizeCap = 9999ull * 1048576ull;

std::wstring Text(const std::exception& error) { return StringHelper::ToWide(error.what()); }

// The text an exception is logged with: the full diagnostic text for exceptions that carry it.
std::wstring CurrentExceptionText() {
    try {
        throw;
    } catch (const boost::exception&) {
        return StringHelper::ToWide(boost::current_exception_diagnostic_information());
    } catch (const std::exception& error) {
        return Text(error);
    }
}

template <typename Record, typename Member>
std::vector<std::wstring> Texts(const std::vector<Record>& records, Member member) {
    std::vector<std::wstring> texts;
    texts.reserve(records.size());
    for (const Record& record : records) texts.push_back(record.*member);
    return texts;
}

}  // namespace

boost::intrusive_ptr<OptionsImpl> OptionsImpl::Create(GzfltFunctionsWeakPtr functions,
                                                      boost::intrusive_ptr<SignalsImpl> signals,
                                                      boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList) {
    return DllHelper::Create<OptionsImpl>(std::move(functions), std::move(signals), std::move(ignoreList));
}

OptionsImpl::OptionsImpl(GzfltFunctionsWeakPtr functions, boost::intrusive_ptr<SignalsImpl> signals,
                         boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList)
    : functions_(std::move(functions)), signals_(std::move(signals)), ignoreList_(std::move(ignoreList)) {
    CreateSession();
    ApplyOptions();
    ApplyExclusions();
    ConnectIgnoreList();
}

OptionsImpl::~OptionsImpl() {
    // The ignore list's slots go before the connection they use.
    for (auto& connection : ignoreListConnections_) connection.disconnect();
}

boost::filesystem::path OptionsImpl::DatabasePath() {
    return CorvaneCommon::DataFolder() / "Options" / "RealTimeProtection.db";
}

void OptionsImpl::CreateSession() {
    try {
        const boost::filesystem::path path = DatabasePath();
        // Made through held descriptors with the data tree's mode; a failure shows as the open's error.
        FileSystemHelper::Folder::Create(path.parent_path(), 0755);
        session_.open(path.string());
        for (const std::string& statement : CreateTables()) session_.exec(statement);
        AddMissingColumns();
    } catch (const std::exception&) {
        session_.close();
        CORVANE_RTP_LOG(Logger::LevelError, CurrentExceptionText());
    }
}

// A store of a version that had fewer settings gets their columns; each reads as its setting's default until set.
void OptionsImpl::AddMissingColumns() {
    ForEach(Setting::All(), [this](auto row) {
        using Row = decltype(row);
        if constexpr (StoredInColumn<Row>()) {
            std::int64_t found = 0;
            sqlitepp::statement statement(session_);
            statement << "select count(*) from pragma_table_info(:table) where name=:column", sqlitepp::into(found),
                sqlitepp::use(std::string(StoredAtOf<Row>().table)), sqlitepp::use(ColumnOf<Row>());
            statement.exec();
            if (found == 0)
                session_.exec("alter table " + std::string(StoredAtOf<Row>().table) + " add column " + ColumnOf<Row>() +
                              " integer");
        }
    });
}

void OptionsImpl::ApplyOptions() {
    const bool enabled = Enabled();
    SetOption(GZFLT_OPTION_SCAN_FILES, enabled);
    const bool network = ScanNetworkFiles();
    SetOption(GZFLT_OPTION_SCAN_NETWORK_FILES, enabled && network);
    SetMaxFileSizeOption(FileSizeLimitEnabled() ? MaxFileSize() : 0);
}

void OptionsImpl::ApplyExclusions() {
    if (!ignoreList_) return;
    EnableExcludePaths(true);
    EnableExcludeExtensionsLocal(true);
    EnableExcludeExtensionsNet(true);
    const auto extensionList = ignoreList_->ExcludeExtensions();
    std::vector<CorvaneIgnoreList::ExcludeExtension> extensions;
    extensionList->Query(0, extensionList->Count(), extensions);
    const std::vector<std::wstring> extensionTexts = Texts(extensions, &CorvaneIgnoreList::ExcludeExtension::Extension);
    AddExcludeExtensionsLocal(extensionTexts);
    AddExcludeExtensionsNet(extensionTexts);
    const auto pathList = ignoreList_->ExcludePaths();
    std::vector<CorvaneIgnoreList::ExcludePath> paths;
    pathList->Query(0, pathList->Count(), paths);
    AddExcludePaths(Texts(paths, &CorvaneIgnoreList::ExcludePath::Path));
}

void OptionsImpl::ConnectIgnoreList() {
    if (!ignoreList_) return;
    using CorvaneIgnoreList::ExcludeExtension;
    using CorvaneIgnoreList::ExcludePath;
    const auto signals = ignoreList_->Signals();
    // Each slot calls through the interface, as any other caller of these operations.
    IOptions* const self = this;
    ignoreListConnections_[0] = signals->ExcludeExtensionsAdded([self](const std::vector<ExcludeExtension>& added) {
        const auto texts = Texts(added, &ExcludeExtension::Extension);
        self->AddExcludeExtensionsLocal(texts);
        self->AddExcludeExtensionsNet(texts);
    });
    ignoreListConnections_[1] = signals->ExcludeExtensionsDeleted([self](const std::vector<ExcludeExtension>& deleted) {
        const auto texts = Texts(deleted, &ExcludeExtension::Extension);
        self->DeleteExcludeExtensionsLocal(texts);
        self->DeleteExcludeExtensionsNet(texts);
    });
    ignoreListConnections_[2] = signals->ExcludeExtensionsCleared([self] {
        self->ClearExcludeExtensionsLocal();
        self->ClearExcludeExtensionsNet();
    });
    ignoreListConnections_[3] = signals->ExcludePathsAdded(
        [self](const std::vector<ExcludePath>& added) { self->AddExcludePaths(Texts(added, &ExcludePath::Path)); });
    ignoreListConnections_[4] = signals->ExcludePathsDeleted([self](const std::vector<ExcludePath>& deleted) {
        self->DeleteExcludePaths(Texts(deleted, &ExcludePath::Path));
    });
    ignoreListConnections_[5] = signals->ExcludePathsCleared([self] { self->ClearExcludePaths(); });
}

// ---- Minifilter calls -----------------------------------------------------------------------------------------

bool OptionsImpl::SetOption(std::uint32_t id, std::uint64_t value) {
    try {
        const GzfltFunctionsPtr functions = SharedFromWeak(functions_);
        const std::int32_t result = functions->SetOption(id, value);
        if (result == 0) return true;
        CORVANE_RTP_LOG(Logger::LevelError,
                        L"Couldn't set option. Option: " << id << L". Value: " << value << L". Error: " << result);
    } catch (const std::exception&) {
        CORVANE_RTP_LOG(Logger::LevelError, CurrentExceptionText());
    }
    return false;
}

void OptionsImpl::SetOptionVarLen(std::uint32_t id, const std::wstring& text) {
    try {
        const GzfltFunctionsPtr functions = SharedFromWeak(functions_);
        const std::u16string units = StringHelper::ToUtf16(text);
        const auto length = static_cast<std::uint32_t>((units.size() + 1) * sizeof(char16_t));
        const std::int32_t result = functions->SetOptionData(id, units.c_str(), length);
        if (result != 0)
            CORVANE_RTP_LOG(Logger::LevelError, L"Couldn't set option var len. Option: " << id << L". Value: " << text
                                                                                         << L". Result: " << result);
    } catch (const std::exception&) {
        CORVANE_RTP_LOG(Logger::LevelError, CurrentExceptionText());
    }
}

void OptionsImpl::SetOptionsVarLen(std::uint32_t id, const std::vector<std::wstring>& texts) {
    Lock lock(mutex_);
    for (const std::wstring& text : texts) SetOptionVarLen(id, text);
}

void OptionsImpl::SetOptionLocked(std::uint32_t id, std::uint64_t value) {
    Lock lock(mutex_);
    SetOption(id, value);
}

bool OptionsImpl::SetMaxFileSizeOption(std::uint64_t bytes) {
    CORVANE_RTP_LOG(Logger::LevelInfo, L"Max file size = " << bytes << L" bytes");
    return SetOption(GZFLT_OPTION_MAX_FILE_SIZE, bytes);
}

template <typename... Values>
bool OptionsImpl::ReadRow(const char* statement, std::uint32_t failureLevel, Values&... values) {
    Lock lock(mutex_);
    try {
        sqlitepp::statement select(session_);
        ((select << statement), ..., sqlitepp::into(values));
        select.exec();
        return true;
    } catch (const std::exception& error) {
        CORVANE_RTP_LOG(failureLevel, Text(error));
        return false;
    }
}

// ---- The options row --------------------------------------------------------------------------------------------

bool OptionsImpl::LoadOption(const std::wstring& column) {
    // Only the settings' columns of the options row, each with the statement made from its row: no text from a
    // caller ever becomes part of a statement.
    std::string statement;
    ForEach(Setting::All(), [&](auto row) {
        using Row = decltype(row);
        if constexpr (StoredInColumn<Row>()) {
            if (StoredAtOf<Row>().table == NamedOptionsTable && column == StringHelper::ToWide(ColumnOf<Row>()))
                statement = SelectOf<Row>();
        }
    });
    if (statement.empty()) {
        CORVANE_RTP_LOG(Logger::LevelError, L"Couldn't load option. Unknown option: " << column);
        return true;
    }
    Lock lock(mutex_);
    try {
        // NULL: a column added for a later setting, not yet set.
        std::optional<std::int64_t> value;
        sqlitepp::statement select(session_);
        select << statement, sqlitepp::into(value);
        if (select.exec()) return value.value_or(1) != 0;
        CORVANE_RTP_LOG(Logger::LevelInfo, L"Couldn't load option. Option: " << column);
    } catch (const std::exception& error) {
        CORVANE_RTP_LOG(Logger::LevelInfo, Text(error));
    }
    return true;
}

void OptionsImpl::WriteOptionsRow(std::int64_t enabled, std::int64_t scanFiles, std::int64_t scanNetworkFiles) {
    try {
        sqlitepp::statement write(session_);
        write << "insert or replace into " + std::string(StoredAtOf<Setting::Enabled>().table) + "(id, " +
                     ColumnOf<Setting::Enabled>() + ", scan_files, " + ColumnOf<Setting::ScanNetworkFiles>() +
                     ") values(1, :enabled, :scan_files, :scan_network_files)",
            sqlitepp::use(enabled), sqlitepp::use(scanFiles), sqlitepp::use(scanNetworkFiles);
        write.exec();
    } catch (const std::exception& error) {
        CORVANE_RTP_LOG(Logger::LevelError, Text(error));
        throw CorvaneCommon::StoreWriteFailed("real-time protection's settings could not be stored", error);
    }
}

void OptionsImpl::SaveEnabled(bool enabled) {
    Lock lock(mutex_);
    std::int64_t scanFiles = 1;
    std::optional<std::int64_t> scanNetworkFiles;
    ReadRow(("select scan_files, " + ColumnOf<Setting::ScanNetworkFiles>() + " from " +
             StoredAtOf<Setting::ScanNetworkFiles>().table + " where id=1")
                .c_str(),
            Logger::LevelInfo, scanFiles, scanNetworkFiles);
    WriteOptionsRow(enabled ? 1 : 0, scanFiles, scanNetworkFiles.value_or(1));
}

void OptionsImpl::SaveScanNetworkFiles(bool scan) {
    Lock lock(mutex_);
    std::optional<std::int64_t> enabled;
    std::int64_t scanFiles = 1;
    ReadRow(("select " + ColumnOf<Setting::Enabled>() + ", scan_files from " + StoredAtOf<Setting::Enabled>().table +
             " where id=1")
                .c_str(),
            Logger::LevelInfo, enabled, scanFiles);
    WriteOptionsRow(enabled.value_or(1), scanFiles, scan ? 1 : 0);
}

bool OptionsImpl::Enabled() { return LoadOption(StringHelper::ToWide(ColumnOf<Setting::Enabled>())); }

void OptionsImpl::Enable(bool enable) {
    Lock lock(mutex_);
    try {
        SaveEnabled(enable);
        signals_->enabled(enable);
        SetOption(GZFLT_OPTION_SCAN_FILES, enable);
        SetOption(GZFLT_OPTION_CLEAR_SCAN_CACHE, enable);
        SetOption(GZFLT_OPTION_CLEAR_NETWORK_SCAN_CACHE, enable);
        // Switching protection on again brings network scanning back as it was stored.
        const bool network = enable ? ScanNetworkFiles() : false;
        SetOption(GZFLT_OPTION_SCAN_NETWORK_FILES, network);
        signals_->scanNetworkFiles(network);
    } catch (const boost::exception&) {
        CORVANE_RTP_LOG(Logger::LevelError, StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

bool OptionsImpl::ScanNetworkFiles() {
    Lock lock(mutex_);
    return Enabled() && LoadOption(StringHelper::ToWide(ColumnOf<Setting::ScanNetworkFiles>()));
}

void OptionsImpl::ScanNetworkFiles(bool scan) {
    Lock lock(mutex_);
    try {
        // Stored first: a switch the store refuses reaches neither the minifilter nor any program.
        SaveScanNetworkFiles(scan);
        SetOption(GZFLT_OPTION_SCAN_NETWORK_FILES, scan);
        signals_->scanNetworkFiles(scan);
    } catch (const boost::exception&) {
        CORVANE_RTP_LOG(Logger::LevelError, StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

// ---- The size limit ---------------------------------------------------------------------------------------------

bool OptionsImpl::LoadFileSizeLimit() {
    bool enabled = false;
    ReadRow(SelectOf<Setting::FileSizeLimitEnabled>().c_str(), Logger::LevelError, enabled);
    return enabled;
}

std::uint64_t OptionsImpl::LoadMaxFileSize() {
    std::int64_t bytes = 0;
    ReadRow(SelectOf<Setting::MaxFileSize>().c_str(), Logger::LevelError, bytes);
    return static_cast<std::uint64_t>(bytes);
}

void OptionsImpl::WriteScanOptionsRow(bool sizeLimitEnabled, std::uint64_t maxFileSize) {
    try {
        sqlitepp::statement write(session_);
        write << "insert or replace into " + std::string(StoredAtOf<Setting::MaxFileSize>().table) + "(id, " +
                     ColumnOf<Setting::FileSizeLimitEnabled>() + ", " + ColumnOf<Setting::MaxFileSize>() +
                     ") values(1, :size_limit_enabled, :max_file_size)",
            sqlitepp::use(sizeLimitEnabled), sqlitepp::use(static_cast<std::int64_t>(maxFileSize));
        write.exec();
    } catch (const std::exception& error) {
        CORVANE_RTP_LOG(Logger::LevelError, Text(error));
        throw CorvaneCommon::StoreWriteFailed("real-time protection's settings could not be stored", error);
    }
}

void OptionsImpl::SaveMaxFileSize(std::uint64_t bytes) {
    Lock lock(mutex_);
    // An unreadable row keeps its other value's default: the write then tells whether anything can be stored.
    bool sizeLimitEnabled = false;
    ReadRow(SelectOf<Setting::FileSizeLimitEnabled>().c_str(), Logger::LevelError, sizeLimitEnabled);
    WriteScanOptionsRow(sizeLimitEnabled, bytes);
}

void OptionsImpl::SaveFileSizeLimitEnabled(bool enabled) {
    Lock lock(mutex_);
    std::int64_t bytes = 0;
    ReadRow(SelectOf<Setting::MaxFileSize>().c_str(), Logger::LevelError, bytes);
    WriteScanOptionsRow(enabled, static_cast<std::uint64_t>(bytes));
}

std::uint64_t OptionsImpl::MaxFileSize() { return std::min(LoadMaxFileSize(), MaxFileSizeCap); }

bool OptionsImpl::FileSizeLimitEnabled() {
    Lock lock(mutex_);
    const std::uint64_t bytes = MaxFileSize();
    return LoadFileSizeLimit() && bytes != 0;
}

void OptionsImpl::MaxFileSize(std::uint64_t size) {
    Lock lock(mutex_);
    CORVANE_RTP_LOG(Logger::LevelInfo, L"Setting max file size = " << size);
    SaveMaxFileSize(size);
    signals_->maxFileSize(size);
    static_cast<IOptions*>(this)->EnableFileSizeLimit(size != 0);
}

void OptionsImpl::EnableFileSizeLimit(bool enable) {
    Lock lock(mutex_);
    const std::uint64_t size = enable ? MaxFileSize() : 0;
    CORVANE_RTP_LOG(Logger::LevelInfo,
                    L"Setting file size limit enable = " << (enable ? 1 : 0) << L" max_file_size = " << size);
    SaveFileSizeLimitEnabled(size != 0);
    // What the minifilter refused did not happen: the signal tells the opposite of the request.
    const bool applied = SetMaxFileSizeOption(size) ? size != 0 : !enable;
    signals_->fileSizeLimit(applied);
    CORVANE_RTP_LOG(Logger::LevelInfo, L"File size filter enabled = " << (applied ? 1 : 0));
}

// ---- Exclusions and pass-through options ------------------------------------------------------------------------

void OptionsImpl::FilterOption41(std::int32_t value) {
    SetOptionLocked(GZFLT_OPTION_41, static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

void OptionsImpl::EnableExcludePaths(bool enable) { SetOptionLocked(GZFLT_OPTION_EXCLUDE_PATH_ON, enable); }

void OptionsImpl::AddExcludePaths(const std::vector<std::wstring>& paths) {
    SetOptionsVarLen(GZFLT_OPTION_ADD_EXCLUDE_PATH, paths);
}

void OptionsImpl::DeleteExcludePaths(const std::vector<std::wstring>& paths) {
    SetOptionsVarLen(GZFLT_OPTION_REMOVE_EXCLUDE_PATH, paths);
}

void OptionsImpl::ClearExcludePaths() { SetOptionLocked(GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_PATH_LIST, 1); }

void OptionsImpl::EnableExcludeExtensionsLocal(bool enable) {
    SetOptionLocked(GZFLT_OPTION_EXCLUDE_EXT_LOCAL_ON, enable);
}

void OptionsImpl::AddExcludeExtensionsLocal(const std::vector<std::wstring>& extensions) {
    SetOptionsVarLen(GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL, extensions);
}

void OptionsImpl::DeleteExcludeExtensionsLocal(const std::vector<std::wstring>& extensions) {
    SetOptionsVarLen(GZFLT_OPTION_REMOVE_EXCLUDE_EXT_LOCAL, extensions);
}

void OptionsImpl::ClearExcludeExtensionsLocal() { SetOption(GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_LOCAL, 1); }

void OptionsImpl::EnableExcludeExtensionsNet(bool enable) { SetOptionLocked(GZFLT_OPTION_EXCLUDE_EXT_NET_ON, enable); }

void OptionsImpl::AddExcludeExtensionsNet(const std::vector<std::wstring>& extensions) {
    SetOptionsVarLen(GZFLT_OPTION_ADD_EXCLUDE_EXT_NET, extensions);
}

void OptionsImpl::DeleteExcludeExtensionsNet(const std::vector<std::wstring>& extensions) {
    SetOptionsVarLen(GZFLT_OPTION_REMOVE_EXCLUDE_EXT_NET, extensions);
}

void OptionsImpl::ClearExcludeExtensionsNet() { SetOption(GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_NET, 1); }

void OptionsImpl::AddProtectedProcess(std::int32_t processId) {
    SetOption(GZFLT_OPTION_PROTECT_PROCESS_PID, static_cast<std::uint64_t>(static_cast<std::int64_t>(processId)));
}

void OptionsImpl::FilterOption39(std::int32_t value) {
    SetOption(GZFLT_OPTION_39, static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

// ---- Advanced options and the scan action -----------------------------------------------------------------------

bool OptionsImpl::LoadAdvancedOption(std::int32_t option, bool& value) {
    Lock lock(mutex_);
    try {
        bool stored = false;
        sqlitepp::statement select(session_);
        select << "select enabled from " + std::string(AdvancedOptionsTable) + " where option=:option",
            sqlitepp::into(stored), sqlitepp::use(option);
        if (select.exec()) value = stored;
    } catch (const std::exception& error) {
        CORVANE_RTP_LOG(Logger::LevelError, Text(error));
        return false;
    }
    return true;
}

void OptionsImpl::SaveAdvancedOption(std::int32_t option, bool value) {
    {
        Lock lock(mutex_);
        try {
            sqlitepp::statement write(session_);
            write << "insert or replace into " + std::string(AdvancedOptionsTable) +
                         "(option, enabled) values(:option, :enabled)",
                sqlitepp::use(option), sqlitepp::use(value);
            write.exec();
        } catch (const std::exception& error) {
            CORVANE_RTP_LOG(Logger::LevelError, Text(error));
            throw CorvaneCommon::StoreWriteFailed("real-time protection's settings could not be stored", error);
        }
    }
    FireAdvancedOptionEnabledSignal(option, value);
}

void OptionsImpl::FireAdvancedOptionEnabledSignal(std::int32_t option, bool value) {
    switch (option) {
        case AdvancedOptionOf<Setting::ScanArchivedFiles>():
            signals_->scanArchivedFiles(value);
            break;
        case AdvancedOptionOf<Setting::ScanEmails>():
            signals_->scanEmails(value);
            break;
        case AdvancedOptionOf<Setting::DeepScan>():
            signals_->deepScan(value);
            break;
        case AdvancedOptionOf<Setting::SmartScan>():
            signals_->smartScan(value);
            break;
        case AdvancedOptionOf<Setting::ScanBootSectors>():
            signals_->scanBootSectors(value);
            break;
        default:
            CORVANE_RTP_LOG(Logger::LevelError, L"Unknown advanced option. Option=" << option);
    }
}

ScanAction::Enum OptionsImpl::ScanAction() {
    using Action = CorvaneAntiMalwareEngine::ScanAction;
    std::int64_t action = Action::QuarMove;
    {
        Lock lock(mutex_);
        try {
            // NULL, as nothing stored: a column added for a later setting, not yet set.
            std::optional<std::int64_t> stored;
            sqlitepp::statement select(session_);
            select << SelectOf<Setting::ScanAction>(), sqlitepp::into(stored);
            action = select.exec() ? stored.value_or(Action::Disinfect) : static_cast<std::int64_t>(Action::Disinfect);
        } catch (const std::exception& error) {
            CORVANE_RTP_LOG(Logger::LevelError, Text(error));
        }
    }
    // The action stored is the one in force, so it is answered as it is; a number that names no action (written
    // by something else) counts as the empty database's Disinfect.
    return action >= Action::Default && action <= Action::Skip ? static_cast<Action::Enum>(action) : Action::Disinfect;
}

void OptionsImpl::ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    {
        Lock lock(mutex_);
        try {
            sqlitepp::statement write(session_);
            write << "insert or replace into " + std::string(StoredAtOf<Setting::ScanAction>().table) + "(id, " +
                         ColumnOf<Setting::ScanAction>() + ") values(1, :action)",
                sqlitepp::use(static_cast<std::int32_t>(action));
            write.exec();
        } catch (const std::exception& error) {
            CORVANE_RTP_LOG(Logger::LevelError, Text(error));
            throw CorvaneCommon::StoreWriteFailed("real-time protection's settings could not be stored", error);
        }
    }
    signals_->scanActionChanged(action);
}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
