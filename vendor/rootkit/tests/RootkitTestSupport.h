#pragma once

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "VendorSdk/RootkitScanner.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace RootkitScannerTests {

// The scanner's entry points, bound by name from the library in the engine folder, as the anti-rootkit module
// binds them, and the test hook.
struct EntryPoints {
    rkAPI_InitAPI_t InitAPI;
    rkAPI_UninitAPI_t UninitAPI;
    rkAPI_InitScanEngines_t InitScanEngines;
    rkAPI_UninitScanEngines_t UninitScanEngines;
    rkAPI_SetScanOptions_t SetScanOptions;
    rkAPI_AddFileScanPath_t AddFileScanPath;
    rkAPI_StartScan_t StartScan;
    rkAPI_IsScanFinished_t IsScanFinished;
    rkAPI_GetFileScanStatus_t GetFileScanStatus;
    rkAPI_GetProcessScanStatus_t GetProcessScanStatus;
    rkAPI_GetStatistics_t GetStatistics;
    rkAPI_StopScan_t StopScan;
    rkAPI_PauseScan_t PauseScan;
    rkAPI_GetHandleToHiddenFileList_t GetHandleToHiddenFileList;
    rkAPI_GetNextHiddenFile_t GetNextHiddenFile;
    rkAPI_GetHandleToHiddenProcessList_t GetHandleToHiddenProcessList;
    rkAPI_GetNextHiddenProcess_t GetNextHiddenProcess;
    rkAPI_SetViewsForTesting_t SetViewsForTesting;
};
const EntryPoints& Scanner();

std::u16string Text(const std::string& bytes);
std::u16string Text(const boost::filesystem::path& path);

struct HiddenProcess {
    std::uint32_t pid = 0;
    std::u16string imagePath;
    std::u16string imageLink;
};

// Ordinary views with entries taken out, as a rootkit would take them out; and a gate that holds the scan
// thread at its first look at the process listing, so a test can look at a running scan.
class Hider {
  public:
    void HideProcess(std::uint32_t pid);
    void HideEntry(const boost::filesystem::path& path);
    void CloseGate();
    // Waits until the scan thread stands at the closed gate.
    void WaitAtGate();
    void OpenGate();
    RKAPI_VIEWS_FOR_TESTING Views();

  private:
    static std::int32_t HideProcessHook(void* context, std::uint32_t pid);
    static std::int32_t HideEntryHook(void* context, const char* folder, const char* name);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::uint32_t> processes_;
    std::set<std::pair<std::string, std::string>> entries_;
    bool gateClosed_ = false;
    bool waiting_ = false;
};

// A started library with one scan context, freed after each test.
class RootkitScannerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void UseHider();
    std::int32_t Start(std::uint32_t options, const std::vector<boost::filesystem::path>& paths);
    // Polls for the end of the scan, as the module does (without its period); fails after a generous limit.
    void WaitUntilFinished();
    void Scan(std::uint32_t options, const std::vector<boost::filesystem::path>& paths);
    // The walks of the hidden lists, as the module walks them: the sizes, then the texts.
    std::vector<std::pair<std::u16string, std::u16string>> HiddenFiles();
    std::vector<HiddenProcess> HiddenProcesses();
    RKAPI_SCAN_STATISTICS Statistics();

    CorvaneTestSupport::TemporaryFolder folder_;
    Hider hider_;
    void* context_ = nullptr;
};

}  // namespace RootkitScannerTests
