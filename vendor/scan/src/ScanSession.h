#pragma once

#include "Channel.h"
#include "CompiledEngine.h"
#include "HeldFile.h"
#include "ScannerInstance.h"
#include "VendorSdk/QuarantineStoreHandle.h"

#include <clamav.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ScanEngine {

// What a scan call was asked to scan, as its records name it.
struct ScanRequest {
    std::int32_t objectType = THREAT_SCANNER_OBJECT_FILE;
    // The path the records carry (empty for a buffer without one).
    std::u16string reportedPath;
    // The path delete and quarantine act at (bytes) and the text the quarantine store records; empty when the
    // scanned object is not a file the engine may act on.
    std::string actionPath;
    std::u16string originalPath;
    std::int32_t pid = 0;
};

// One scan call: has a scanning worker of the engine run libclamav on the object, follows the layers libclamav
// opens there (the object, its archive members, mail parts and unpacked content), which the worker relays as
// messages, reports each to the instance's scan callback on the calling thread and carries out the actions the
// callback answers. Lives on the stack of the call; the relayed callbacks reach it on the same thread.
class ScanSession {
  public:
    ScanSession(CThreatScannerStruct& instance, const ScanSettings& settings,
                std::shared_ptr<const CompiledEngine> engine, const QuarantineStoreHandle* store, ScanRequest request);
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    // libclamav's messages, relayed from the engine's processes: they go to the engine's log, and an error during
    // a scan fails that scan (libclamav answers clean when it could not make its temporary folder, for one).
    static void OnLibraryMessage(enum cl_msg severity, const char* fullMessage, const char* message, void* context);

    // The file the scan opened; actions act on it.
    void HoldFile(HeldFile file);
    // A descriptor of the caller's: actions act on the file at the request's path when it is this one.
    void AllowActionsOn(int descriptor);

    // Gives libclamav a descriptor of its own to read through; asked for only when libclamav reads the file
    // itself.
    using EngineDescriptor = std::function<int()>;

    // Each runs the scan, reports the scanned object last and gives the call's result; on 0 the verdict is set.
    // A regular file of up to 8 MiB is read in whole before the scan, and the beginning of one over the size limit
    // through reads, both through pread (which leaves the descriptor's offset alone); a stop request ends the
    // reading. Only a file between the two goes to libclamav's own reading, through the descriptor that
    // engineDescriptor gives (the descriptor itself without it). The file's status is taken when it is not known.
    std::int32_t ScanDescriptor(int descriptor, const std::string& name, const struct stat* known = nullptr,
                                const EngineDescriptor& engineDescriptor = EngineDescriptor());
    std::int32_t ScanMemory(const void* data, std::size_t size);
    // Whether a file of this status is scanned in a batch (ScanBatch): a regular file of up to
    // EngineLimits::BatchFileLimit bytes, read in whole.
    static bool JoinsBatch(const struct stat& status);
    // The files of several sessions of one instance's call (each JoinsBatch, its size given), scanned through one
    // worker: their descriptors travel in one message, the worker answers them together, and each session finishes
    // with its own answer, in order (results). A worker that ends or stops answering costs the files it had not
    // answered: the engine could not judge each of them, as it could not judge a lone file (NotJudgedByEngine).
    static void ScanBatch(ScanSession* const* sessions, const int* descriptors, const std::size_t* sizes,
                          std::size_t count, std::int32_t* results);
    // Reads the first size bytes through pread, so a file that shrinks meanwhile only ends the read early and a
    // stop request ends the scan at its next read.
    std::int32_t ScanThroughReads(int descriptor, std::size_t size);
    // The object could not be scanned: reported as SCAN_FAILED with these flags.
    std::int32_t ReportNotScanned(std::int32_t scanFlags);

    const std::u16string& ReportedPath() const { return request_.reportedPath; }
    const std::string& ActionPath() const { return request_.actionPath; }
    std::int32_t Status() const { return status_; }
    std::int32_t ThreatType() const { return threatType_; }
    const std::u16string& ThreatName() const { return threatName_; }
    // The flags of the scanned object's own last record (THREAT_SCANNER_SCAN_FLAG_*).
    std::int32_t ScanFlags() const { return scanFlags_; }

  private:
    struct Layer;
    struct ObjectReport;
    struct Outcome;
    struct Conversation;

    static cl_error_t OnFileInspection(int fd, const char* type, const char** ancestors, std::size_t parentSize,
                                       const char* name, std::size_t size, const char* buffer, std::uint32_t level,
                                       std::uint32_t attributes, void* context);
    static cl_error_t OnPreScan(int fd, const char* type, void* context);
    static cl_error_t OnPostScan(int fd, int result, const char* threat, void* context);
    static void OnThreatFound(int fd, const char* threat, void* context);

    // Has a worker scan the content, relaying its layer callbacks here, and finishes the call. A worker that ends
    // or stops answering costs the object: the engine could not judge it.
    std::int32_t RunInWorker(Channel::Work work, int descriptor, std::size_t size, int aging, const std::string& name,
                             const void* data = nullptr);
    static void ScanBatchPart(ScanSession* const* sessions, const int* descriptors, const std::size_t* sizes,
                              std::size_t count, std::int32_t* results);
    // Relays what the worker sends about this session's object (the index-th of what it was handed) until it is
    // done, and finishes the call; the last object gives the worker back before its reports.
    std::int32_t Converse(Conversation& conversation, std::int64_t index, bool last);
    // The worker that had the object was lost (with its host, or alone): the engine could not judge it.
    std::int32_t WorkerLost(const Conversation& conversation);
    // Content beyond libclamav's size limit is not scanned: the object is scanned up to it and reported as not
    // fully scanned.
    std::size_t WithinSizeLimit(std::uint64_t size);
    // The extraction folder is there and the engine's own; otherwise the scan has failed.
    bool ReadyToExtract();
    // The one answer for an object the engine could not judge for its own sake: no scanning process could be had,
    // or the one that held the object ended or stopped answering (why, as the log words it). The object is
    // ScanFailed with ENGINE_FAILED, never "could not be read" (its content has nothing to do with it), and with
    // ENGINE_STOPPED when the engine judges nothing until its processes run again; a threat found before still
    // counts. While the engine is stopped only the first such object is logged, the rest counted; `generation` is
    // the host the object was lost with (or the current one, when no worker could be had).
    std::int32_t NotJudgedByEngine(const std::string& why, bool engineStopped, std::uint64_t generation);

    bool Stopped() const;
    // Whether libclamav may remember what this scan finds clean: only a scan that looked at everything it could
    // (every parser, no limit of the instance, nothing skipped, no stop, no error).
    bool TeachesCache() const;
    void NoteLimit(const char* name);
    // Notes a layer of this type that is an archive the instance's options leave closed.
    void NoteArchiveLeftClosed(const std::string& type);
    // Whether the layer at this index (or one about to be pushed there) lies inside an e-mail message that the
    // instance leaves closed: libclamav looked into it, the instance does not see it.
    bool HiddenByOptions(std::size_t index) const;
    void RequestStop();
    std::size_t LayerOf(int fd) const;
    void CloseDeepest();
    // A broken-object finding becomes the layer's threat (suspicious) when the layer was read whole and holds no
    // other finding; an object cut at a limit is not judged from its cut part.
    void JudgeBroken(Layer& layer);
    std::int32_t Finish(cl_error_t scanResult);

    void ReportInner(const Layer& layer);
    void RunActions(ObjectReport report);
    std::int32_t Report(const ObjectReport& report);
    void AskForPassword(const std::u16string& name);
    Outcome Perform(const ObjectReport& report, std::int32_t action);
    Outcome ActOnScannedFile(const ObjectReport& report, std::int32_t action);
    // The store's move of the held file, for the thread's acting user where it has one.
    std::int32_t MoveToQuarantine(const HeldFile& file, const ObjectReport& report);
    HeldFile* File();

    std::u16string ParentContainers() const;
    std::int32_t ArchiveFlags() const;
    const Layer& DirectContainer() const;

    CThreatScannerStruct& instance_;
    const ScanSettings& settings_;
    std::shared_ptr<const CompiledEngine> engine_;
    const QuarantineStoreHandle* store_;
    ScanRequest request_;

    std::optional<HeldFile> file_;
    int adoptable_ = -1;
    bool adoptionTried_ = false;

    // The layers libclamav has open, outermost (the scanned object) first.
    std::vector<Layer> layers_;
    std::string firstInnerThreat_;
    std::int32_t firstInnerStatus_ = THREAT_SCANNER_STATUS_CLEAN;
    bool limitExceeded_ = false;
    std::string limitName_;  // the first limit reached, by its result name (MaxFiles, MaxLevels, MaxBytes ...)
    bool skippedAny_ = false;
    bool innerPasswordProtected_ = false;
    // An archive met (the scanned object or one inside it) that the instance's options leave closed.
    bool archiveNotOpened_ = false;
    bool engineError_ = false;  // libclamav reported an error, or could not have extracted: nothing says clean
    std::string errorName_;     // what the error was, by the engine's result names (TmpPath, Failed)
    // The engine could not judge the object for its own sake (NotJudgedByEngine), and whether it judges nothing
    // until its processes run again.
    bool engineFailed_ = false;
    bool engineStopped_ = false;
    bool failed_ = false;       // a callback broke down; the call reports a failure

    // What became of the scanned file through an action.
    std::int32_t disposition_ = THREAT_SCANNER_STATUS_CLEAN;
    bool copiedToQuarantine_ = false;

    std::int32_t status_ = THREAT_SCANNER_STATUS_CLEAN;
    std::int32_t threatType_ = THREAT_SCANNER_THREAT_VIRUS;
    std::u16string threatName_;
    std::int32_t scanFlags_ = 0;
};

}  // namespace ScanEngine
