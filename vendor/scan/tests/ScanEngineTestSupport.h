#pragma once

#include "CorvaneTestSupport/ArchiveSamples.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "VendorSdk/QuarantineStoreHandle.h"
#include "VendorSdk/ThreatScanner.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ScanEngineTests {

// The engine's entry points, bound by name from the library in the engine folder, as the module binds them.
struct EntryPoints {
    ThreatScanner_InitializeEx_t InitializeEx;
    ThreatScanner_GetSmartDBFunctions_t GetSmartDBFunctions;
    ThreatScanner_EnableGZfltIntegration_t EnableGZfltIntegration;
    ThreatScanner_DisableGZfltIntegration_t DisableGZfltIntegration;
    ThreatScanner_Uninitialize_t Uninitialize;
    ThreatScanner_CreateInstance_t CreateInstance;
    ThreatScanner_DestroyInstance_t DestroyInstance;
    ThreatScanner_SetIntOption_t SetIntOption;
    ThreatScanner_SetStringOption_t SetStringOption;
    ThreatScanner_GetOption_t GetOption;
    ThreatScanner_SetScanCallback2_t SetScanCallback2;
    ThreatScanner_SetPasswordCallback_t SetPasswordCallback;
    ThreatScanner_ScanObject_t ScanObject;
    ThreatScanner_ScanObjectByHandle_t ScanObjectByHandle;
    ThreatScanner_ScanBuffer_t ScanBuffer;
    ThreatScanner_ScanMappedMemory_t ScanMappedMemory;
    ThreatScanner_GetDatabaseInformation_t GetDatabaseInformation;
    ThreatScanner_GetKeys_t GetKeys;
    ThreatScanner_SetLogCallback_t SetLogCallback;
    ThreatScanner_SetStateCallback_t SetStateCallback;
};
const EntryPoints& Engine();

using CorvaneTestSupport::Eicar;
// Content that only the first, or only the second, definitions folder's pattern matches.
std::string FirstFolderMarker();
std::string SecondFolderMarker();
using CorvaneTestSupport::Md5Hex;

// The definitions folders the tests start the engine on. loc1 detects Eicar() by hash and FirstFolderMarker()
// by pattern (two signatures); loc2 detects only SecondFolderMarker() (one signature).
extern const char16_t* const EicarThreat;
extern const char16_t* const FirstFolderThreat;
extern const char16_t* const SecondFolderThreat;
void WriteFirstDefinitions(const boost::filesystem::path& folder);
void WriteSecondDefinitions(const boost::filesystem::path& folder);

using CorvaneTestSupport::MailWithAttachment;
using CorvaneTestSupport::ZipArchive;

// Path bytes as the engine's UTF-16 text, by the suite's own conversion (so the tests also check that the
// engine reads file names the way the rest of the suite writes them).
std::u16string Text(const std::string& bytes);
std::u16string Text(const boost::filesystem::path& path);

// One object the engine reported, copied out of the callback record.
struct Record {
    std::int32_t objectType = -1;
    std::u16string objectPath;
    std::u16string parentContainers;
    std::u16string innerObject;
    std::int32_t objectFlags = 0;
    std::int32_t archiveFlags = 0;
    std::int32_t objectStatus = -1;
    std::int32_t scanStatusFlags = 0;
    std::int32_t threatType = -1;
    std::int32_t pid = 0;
    std::u16string threatName;
    std::int32_t depthLevel = -1;
};
std::ostream& operator<<(std::ostream& out, const Record& record);

// The scan callback of one instance: keeps every record and answers with `answer` (NONE when unset).
struct Recorder {
    std::vector<Record> records;
    std::function<std::int32_t(const Record&)> answer;
    static void Callback(_ScanCbkParams* params, std::int32_t* action, void* context);
};

// The engine's log lines, kept as they arrive (from any thread).
class LogRecorder {
  public:
    static void Callback(std::uint32_t level, const char16_t* message, void* context);
    // Whether a line at this level or above holds the text.
    bool Holds(std::uint32_t level, const std::string& text) const;
    std::string All() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::uint32_t, std::string>> lines_;
};

// The engine's states as they are told (from any thread): whether it ran, and why not.
class StateRecorder {
  public:
    struct State {
        bool running = true;
        std::string reason;
    };
    static void Callback(std::int32_t state, const char16_t* reason, void* context);
    std::vector<State> All() const;
    // The last state told; running before any.
    State Last() const;

  private:
    mutable std::mutex mutex_;
    std::vector<State> states_;
};

struct ScanResult {
    std::int32_t result = -1;
    std::int32_t status = -1;
    std::int32_t threatType = -1;
    std::u16string threatName;
};

// A started engine (on loc1) with one instance and its recorder; everything is released after each test.
class ScanEngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the engine; it extracts below the temporary root when one is given.
    std::int32_t Start(const boost::filesystem::path& definitions, QuarantineStoreHandle* store = nullptr,
                       const boost::filesystem::path& temporaryRoot = boost::filesystem::path());
    CThreatScannerStruct* NewInstance(Recorder& recorder);
    ScanResult Scan(const boost::filesystem::path& path, CThreatScannerStruct* instance = nullptr);
    ScanResult ScanBytes(const std::string& bytes, CThreatScannerStruct* instance = nullptr);
    void SetOption(std::int32_t option, std::int32_t value, CThreatScannerStruct* instance = nullptr);
    boost::filesystem::path Write(const std::string& name, const std::string& content);

    CorvaneTestSupport::TemporaryFolder folder_;
    boost::filesystem::path firstDefinitions_;
    boost::filesystem::path secondDefinitions_;
    Recorder recorder_;
    LogRecorder log_;
    CThreatScannerStruct* instance_ = nullptr;
    std::vector<CThreatScannerStruct*> instances_;
};

}  // namespace ScanEngineTests
