#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneIgnoreList/IDirector.h"
#include "CorvaneRealTimeProtection/IOptions.h"
#include "GzfltFunctions.h"
#include "SignalsImpl.h"
#include "sqlitepp/session.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneRealTimeProtection {
namespace Detail {

// The module's settings: kept in RealTimeProtection.db (read afresh by every getter), pushed into the minifilter
// at start and on every change, with the ignore list's exclusions fed into the minifilter's lists. The advanced
// scan options and the scan action are stored here for the director.
//
// Threads: the kernel's remote-call threads, the ignore list's signalling threads and the director's thread call
// it. `mutex_` (recursive: a setter reads through the getters, and a slot of a signal raised under it may call
// back) serialises every use of the connection, which is this object's alone. The option signals fire with it
// held; the advanced options' and the scan action's after it is released. The minifilter calls take a strong
// reference to the table for each call and need no lock.
class OptionsImpl : public IOptions {
  public:
    static boost::intrusive_ptr<OptionsImpl> Create(GzfltFunctionsWeakPtr functions,
                                                    boost::intrusive_ptr<SignalsImpl> signals,
                                                    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList);

    // Opens the database, pushes the settings and the exclusions and follows the ignore list. Never throws for
    // the database: without it every getter answers its failure value.
    OptionsImpl(GzfltFunctionsWeakPtr functions, boost::intrusive_ptr<SignalsImpl> signals,
                boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList);
    ~OptionsImpl() override;

    // RealTimeProtection.db in the data folder's Options.
    static boost::filesystem::path DatabasePath();

    bool Enabled() override;
    void Enable(bool enable) override;
    void ScanNetworkFiles(bool scan) override;
    void MaxFileSize(std::uint64_t size) override;
    bool ScanNetworkFiles() override;
    void FilterOption41(std::int32_t value) override;
    void EnableExcludePaths(bool enable) override;
    void AddExcludePaths(const std::vector<std::wstring>& paths) override;
    void DeleteExcludePaths(const std::vector<std::wstring>& paths) override;
    void ClearExcludePaths() override;
    void EnableExcludeExtensionsLocal(bool enable) override;
    void AddExcludeExtensionsLocal(const std::vector<std::wstring>& extensions) override;
    void DeleteExcludeExtensionsLocal(const std::vector<std::wstring>& extensions) override;
    void ClearExcludeExtensionsLocal() override;
    void EnableExcludeExtensionsNet(bool enable) override;
    void AddExcludeExtensionsNet(const std::vector<std::wstring>& extensions) override;
    void DeleteExcludeExtensionsNet(const std::vector<std::wstring>& extensions) override;
    void ClearExcludeExtensionsNet() override;
    void AddProtectedProcess(std::int32_t processId) override;
    void FilterOption39(std::int32_t value) override;
    void EnableFileSizeLimit(bool enable) override;
    bool FileSizeLimitEnabled() override;
    std::uint64_t MaxFileSize() override;

    // The advanced options by id (0 scan archived files, 1 scan e-mails, 2 deep scan, 3 smart scan, 4 scan boot
    // sectors). Load fills the value only from a stored row and answers false only when the read failed.
    bool LoadAdvancedOption(std::int32_t option, bool& value);
    // Stores the value, then fires the option's signal whether or not it was stored.
    void SaveAdvancedOption(std::int32_t option, bool value);
    // An id outside 0 to 4 fires nothing and is logged.
    void FireAdvancedOptionEnabledSignal(std::int32_t option, bool value);
    // Disinfect or QuarMove only: Disinfect when nothing (or something else) is stored, QuarMove when the read
    // fails.
    CorvaneAntiMalwareEngine::ScanAction::Enum ScanAction();
    // Stored and signalled as given.
    void ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum action);

    // One of the two switches of the options row, "enabled" or "scan_network_files": true when stored so, when
    // nothing is stored and when the read fails. Any other name is refused (logged, true).
    bool LoadOption(const std::wstring& column);

  private:
    void CreateSession();
    void AddMissingColumns();
    void ApplyOptions();
    void ApplyExclusions();
    void ConnectIgnoreList();

    bool SetOption(std::uint32_t id, std::uint64_t value);
    void SetOptionVarLen(std::uint32_t id, const std::wstring& text);
    // One call per text, in order, under the lock; a failing text is logged and the next one sent.
    void SetOptionsVarLen(std::uint32_t id, const std::vector<std::wstring>& texts);
    void SetOptionLocked(std::uint32_t id, std::uint64_t value);
    bool SetMaxFileSizeOption(std::uint64_t bytes);

    void SaveEnabled(bool enabled);
    void SaveScanNetworkFiles(bool scan);
    bool LoadFileSizeLimit();
    std::uint64_t LoadMaxFileSize();
    void SaveFileSizeLimitEnabled(bool enabled);
    void SaveMaxFileSize(std::uint64_t bytes);
    // Reads row 1 into the values, which keep their presets when there is no row. False when the read failed
    // (logged at the level).
    template <typename... Values>
    bool ReadRow(const char* statement, std::uint32_t failureLevel, Values&... values);
    // Writes row 1 of the options table whole.
    void WriteOptionsRow(std::int64_t enabled, std::int64_t scanFiles, std::int64_t scanNetworkFiles);
    void WriteScanOptionsRow(bool sizeLimitEnabled, std::uint64_t maxFileSize);

    const GzfltFunctionsWeakPtr functions_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    const boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList_;
    sqlitepp::session session_;
    std::recursive_mutex mutex_;
    std::array<boost::signals2::scoped_connection, 6> ignoreListConnections_;
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
