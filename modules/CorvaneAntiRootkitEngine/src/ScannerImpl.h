#pragma once

#include "CorvaneAntiRootkitEngine/IScanner.h"
#include "EntryPoints.h"
#include "OptionsImpl.h"
#include "SignalsImpl.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace CorvaneAntiRootkitEngine {
namespace Detail {

// What Run does between two polls of a running scan: 250 ms of sleep; tests count polls instead.
typedef std::function<void()> PollWait;

// One scan context of the rootkit library with its options and signals.
//
// Threads: Run runs on the user's thread and raises every signal there. Stop, Pause and Resume take no lock and
// may come from any thread while Run polls (the library accepts them so); entry points are bound on first use
// by LazyEntryPoint, which makes that safe. The options are the user's to set before Run, on Run's thread.
template <class Interface>
class ScannerImpl : public Interface {
  public:
    // Starts a scan context; throws "Couldn't init bd rootkit scanner" when the library gives none.
    ScannerImpl(const LibraryPtr& library, PollWait pollWait);
    ~ScannerImpl() override;

    boost::intrusive_ptr<IOptions> Options() override;
    boost::intrusive_ptr<ISignals> Signals() override;
    void Run() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;

    // A hidden list ends after this many entries, or after this many calls in a row that gave none: a library
    // that never says the list is over must not hold the scanning thread for ever.
    static constexpr std::size_t MostHiddenEntries = 100000;
    static constexpr std::size_t MostCallsWithoutEntry = 1000;
    // A text size the library reports beyond this (the library's own limit) is taken as a damaged entry.
    static constexpr std::int32_t MostTextBytes = 1024 * 1024;

  private:
    void Init(const LibraryPtr& library);
    void SetOptions(const LibraryPtr& library);
    void Scan(const LibraryPtr& library);
    void ListHiddenFiles(const LibraryPtr& library);
    void ListHiddenProcesses(const LibraryPtr& library);
    // The walk of one hidden list, the same for files and processes (Record says where a record keeps what).
    template <class Record, class Next, class Raise>
    void ListHidden(void* list, const Next& next, const Raise& raise, const char* function);

    // Fields in this order, so that the entry points go first, then the signals and the options, then the scan
    // context (released through the library), and the library reference last.
    LibraryWeakPtr library_;
    boost::shared_ptr<void> context_;
    boost::intrusive_ptr<OptionsImpl<IOptions>> options_;
    boost::intrusive_ptr<SignalsImpl<ISignals>> signals_;
    LazyEntryPoint<rkAPI_SetScanOptions_t> setScanOptions_{"rkAPI_SetScanOptions"};
    LazyEntryPoint<rkAPI_AddFileScanPath_t> addFileScanPath_{"rkAPI_AddFileScanPath"};
    LazyEntryPoint<rkAPI_StartScan_t> startScan_{"rkAPI_StartScan"};
    LazyEntryPoint<rkAPI_PauseScan_t> pauseScan_{"rkAPI_PauseScan"};
    LazyEntryPoint<rkAPI_StopScan_t> stopScan_{"rkAPI_StopScan"};
    LazyEntryPoint<rkAPI_IsScanFinished_t> isScanFinished_{"rkAPI_IsScanFinished"};
    LazyEntryPoint<rkAPI_GetStatistics_t> getStatistics_{"rkAPI_GetStatistics"};
    LazyEntryPoint<rkAPI_GetFileScanStatus_t> getFileScanStatus_{"rkAPI_GetFileScanStatus"};
    LazyEntryPoint<rkAPI_GetProcessScanStatus_t> getProcessScanStatus_{"rkAPI_GetProcessScanStatus"};
    LazyEntryPoint<rkAPI_GetHandleToHiddenFileList_t> getHandleToHiddenFileList_{"rkAPI_GetHandleToHiddenFileList"};
    LazyEntryPoint<rkAPI_GetNextHiddenFile_t> getNextHiddenFile_{"rkAPI_GetNextHiddenFile"};
    LazyEntryPoint<rkAPI_GetHandleToHiddenProcessList_t> getHandleToHiddenProcessList_{
        "rkAPI_GetHandleToHiddenProcessList"};
    LazyEntryPoint<rkAPI_GetNextHiddenProcess_t> getNextHiddenProcess_{"rkAPI_GetNextHiddenProcess"};
    const PollWait pollWait_;
};

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
