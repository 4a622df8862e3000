// The entry points of the scan engine library, bound by name by the anti-malware engine module. Each checks its
// arguments, turns every failure into a result code, and lets no exception cross into its C caller.

#include "ActingUser.h"
#include "CorvaneCommon/Visibility.h"
#include "EngineHost.h"
#include "EngineLog.h"
#include "EngineState.h"
#include "FileSystemHelper/OpenObject.h"
#include "FileSystemHelper/OpensAsUser.h"
#include "InstanceRegistry.h"
#include "ScanSession.h"
#include "UniqueFd.h"
#include "Utf16Text.h"
#include "VendorSdk/ThreatScanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>
#include <optional>
#include <type_traits>

namespace {

using namespace ScanEngine;

// Runs the body of an entry point and returns its code unchanged. When the body throws, its locals
// (the scan claim, the session, a reopened descriptor) are destroyed before the code is returned.
// An exception that got past the handlers would end the process, because the function is noexcept.
template <class Call>
std::int32_t Guarded(Call call) noexcept {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        // Running out of memory keeps a code of its own, so it must be caught before the
        // catch-all, which would reduce it to a general failure.
        return THREAT_SCANNER_NO_MEMORY;
    } catch (...) {
        return THREAT_SCANNER_FAILED;
    }
}

// The object types whose path ThreatScanner_ScanObject opens as a regular file. A boot sector is
// left out because it may also be a block device; that caller tests for it separately and refuses
// whatever matches neither.
bool NamesFile(std::int32_t objectType) {
    return objectType == THREAT_SCANNER_OBJECT_FILE || objectType == THREAT_SCANNER_OBJECT_MIME_MESSAGE ||
           objectType == THREAT_SCANNER_OBJECT_STREAM;
}

// The verdict outputs are written only when the call succeeds; the name stays readable in the instance until
// its next scan call.
std::int32_t Answer(CThreatScannerStruct* instance, const ScanSession& session, std::int32_t result,
                    std::int32_t* objectStatus, std::int32_t* threatType, const char16_t** threatName) {
    // The output pointers are not tested here: each caller refuses null ones before it starts a
    // scan.
    if (result != THREAT_SCANNER_SUCCESS) return result;
    // The session is a local of the caller and ends with the call, so the name has to live in the
    // instance for the returned pointer to stay good. It is assigned before any output is written:
    // if the assignment throws, the caller's variables are still untouched.
    instance->threatName = session.ThreatName();
    *objectStatus = session.Status();
    *threatType = session.ThreatType();
    *threatName = instance->threatName.c_str();
    return THREAT_SCANNER_SUCCESS;
}

// A descriptor of the caller's, for reading without touching it: libclamav moves the offset of the descriptor
// it reads, and the caller's open file description (with its offset) is the caller's. A fresh description of
// the same file is opened through /proc; where that is not possible, the caller's offset is put back after the
// scan.
class CallerFile {
  public:
    // Settles once which descriptor is read: an own one when the reopened file proves to be the
    // same, otherwise the caller's, with its offset noted for the destructor.
    explicit CallerFile(int descriptor) : descriptor_(descriptor) {
        struct stat given {};
        struct stat reopened {};
        // Release gives up the descriptor from the temporary result, so own_ is its one owner.
        own_.Reset(FileSystemHelper::OpenHeldObject(descriptor, FileSystemHelper::Opening::File).descriptor.Release());
        // Device and inode together identify a file. If either fstat fails or the two differ, the
        // reopened descriptor is dropped, as it would have another file scanned under the caller's
        // name.
        if (own_.Valid() && (::fstat(descriptor, &given) != 0 || ::fstat(own_.Get(), &reopened) != 0 ||
                             given.st_dev != reopened.st_dev || given.st_ino != reopened.st_ino))
            own_.Reset();
        // Needed only on the fallback path. A descriptor that cannot seek gives -1 here, which the
        // destructor takes as nothing to put back.
        if (!own_.Valid()) offset_ = ::lseek(descriptor, 0, SEEK_CUR);
    }
    // Acts only when the caller's own descriptor was lent out. If the caller stood at 4096 and the
    // scan left the offset at 10000, it goes back to 4096; until then the caller's other users of
    // that description see it move.
    ~CallerFile() {
        if (!own_.Valid() && offset_ >= 0) ::lseek(descriptor_, offset_, SEEK_SET);
    }
    // A copy would put the offset back a second time, possibly after the caller has moved on.
    CallerFile(const CallerFile&) = delete;
    CallerFile& operator=(const CallerFile&) = delete;

    // A reopened descriptor is good only while this object lives, so the object must outlast every
    // read made through it.
    int Descriptor() const { return own_.Valid() ? own_.Get() : descriptor_; }

  private:
    // Borrowed from the caller and never closed here.
    int descriptor_;
    // Whether this is valid decides both which descriptor is read and whether an offset is put
    // back.
    UniqueFd own_;
    off_t offset_ = -1;
};

// A boot sector is the first sector of a block device, or of an image file standing in for one.
std::int32_t ScanBootSector(ScanSession& session, const HeldFile& device) {
    // The buffer is on the stack, which is enough because ScanMemory is given it and returns
    // before this function does.
    char sector[512];
    ssize_t read;
    // pread reads at offset 0 without using or moving the descriptor's own offset. A read
    // interrupted by a signal before it delivered anything is simply repeated.
    do {
        read = ::pread(device.Descriptor(), sector, sizeof(sector), 0);
    } while (read < 0 && errno == EINTR);
    // Must come before the cast below, where -1 would become an enormous size.
    if (read < 0) return session.ReportNotScanned(THREAT_SCANNER_SCAN_FLAG_READ_FAILED);
    // Only the bytes really read are passed on: an image file of 100 bytes is scanned as 100
    // bytes, not as a sector padded with whatever the buffer held.
    return session.ScanMemory(sector, static_cast<std::size_t>(read));
}

}  // namespace

// ---- Engine ------------------------------------------------------------------------------------------------------

CORVANE_EXPORT std::int32_t ThreatScanner_InitializeEx(const char16_t* definitionsFolder, const char16_t*,
                                                       const char16_t*, _InitializeParams* params) {
    return Guarded([&] {
        if (!definitionsFolder || !*definitionsFolder) return THREAT_SCANNER_PATH_ERROR;
        // The parameters are optional, but when given they must be at least as large as the
        // structure known here, or reading the later fields would run past the caller's memory. A
        // larger structure is accepted and its extra part ignored.
        if (params && params->size < sizeof(_InitializeParams)) return THREAT_SCANNER_INVALID_ARGUMENT;
        // Without parameters the host gets a null quarantine handle and an empty temporary folder.
        return EngineHost::Get().Initialize(ToUtf8(definitionsFolder), params ? params->quarantineHandle : nullptr,
                                            params ? ToUtf8(params->temporaryFolder) : std::string());
    });
}

CORVANE_EXPORT std::int32_t ThreatScanner_SetLogCallback(ThreatScannerLogCallback callback, void* context) {
    EngineLog::Get().SetCallback(callback, context);
    return THREAT_SCANNER_SUCCESS;
}

// Registering tells the new callback the present state at once, on this thread and before this
// function returns. Replacing or clearing a callback waits for a call in progress, so after the
// return the earlier callback is no longer called and its context may be released.
CORVANE_EXPORT std::int32_t ThreatScanner_SetStateCallback(ThreatScannerStateCallback callback, void* context) {
    return Guarded([&] {
        EngineState::Get().SetCallback(callback, context);
        return THREAT_SCANNER_SUCCESS;
    });
}

CORVANE_EXPORT std::int32_t ThreatScanner_GetSmartDBFunctions(_SmartDBExportedFunctions* functions) {
    // The size is checked before anything is written, since the assignments below would overrun a
    // smaller structure. All the pointers are then cleared, so the caller finds no leftover values
    // in them.
    if (!functions || functions->size < sizeof(_SmartDBExportedFunctions)) return THREAT_SCANNER_INVALID_ARGUMENT;
    // No smart database: every file is scanned.
    functions->getByFileId = nullptr;
    functions->setByFileId = nullptr;
    functions->searchDat = nullptr;
    functions->reserved1 = nullptr;
    return THREAT_SCANNER_SUCCESS;
}

CORVANE_EXPORT std::int32_t ThreatScanner_EnableGZfltIntegration(_GZFLT_FUNCTIONS* functions) {
    // No table forgets the one held.
    EngineHost::Get().MinifilterIntegration(functions);
    return THREAT_SCANNER_SUCCESS;
}

// Takes the same route as enabling with a null table, so the two calls have the same effect.
CORVANE_EXPORT std::int32_t ThreatScanner_DisableGZfltIntegration() {
    EngineHost::Get().MinifilterIntegration(nullptr);
    return THREAT_SCANNER_SUCCESS;
}

CORVANE_EXPORT std::int32_t ThreatScanner_Uninitialize() {
    return Guarded([] { return EngineHost::Get().Uninitialize(); });
}

// ---- Instances ---------------------------------------------------------------------------------------------------

CORVANE_EXPORT std::int32_t ThreatScanner_CreateInstance(CThreatScannerStruct** instance) {
    return Guarded([&] {
        if (!instance) return THREAT_SCANNER_INVALID_ARGUMENT;
        // Only a test at this moment: the engine is not kept for the instance, and it may be gone
        // by the time a scan starts. That is why each scan function asks for the current engine
        // again.
        if (!EngineHost::Get().Current()) return THREAT_SCANNER_INIT_REQUIRED;
        return InstanceRegistry::Get().Create(instance);
    });
}

CORVANE_EXPORT std::int32_t ThreatScanner_DestroyInstance(CThreatScannerStruct* instance) {
    // The pointer is handed to the registry without being dereferenced here.
    return Guarded([&] { return InstanceRegistry::Get().Destroy(instance); });
}

CORVANE_EXPORT std::int32_t ThreatScanner_SetIntOption(CThreatScannerStruct* instance, std::int32_t option,
                                                       std::int32_t value) {
    return Guarded([&] {
        return InstanceRegistry::Get().With(instance, [&](CThreatScannerStruct& target) {
            // Stop is handled apart from the stored options because it is state of one call. A
            // zero value withdraws an earlier request, and the answer is success even when no scan
            // runs.
            if (option == THREAT_SCANNER_OPTION_STOP_SCAN) {
                // A stop belongs to the running call; with none running there is nothing to stop.
                if (target.scanning.load()) target.stopRequested.store(value != 0);
                return THREAT_SCANNER_SUCCESS;
            }
            return target.options.Set(option, value);
        });
    });
}

CORVANE_EXPORT std::int32_t ThreatScanner_SetStringOption(CThreatScannerStruct* instance, std::int32_t option,
                                                          const char16_t* value) {
    return Guarded([&] {
        // Copied first, so that the text checked below is the very text stored, whatever happens
        // to the caller's buffer meanwhile.
        const std::u16string text = CopyText(value);
        // Checked before the instance is looked up, so an unacceptable user is refused as an
        // invalid argument whatever the instance. Scans later take the user they open files as
        // from this option.
        if (option == THREAT_SCANNER_OPTION_ACTING_USER && !ValidActingUser(text))
            return THREAT_SCANNER_INVALID_ARGUMENT;
        return InstanceRegistry::Get().With(
            instance, [&](CThreatScannerStruct& target) { return target.options.SetText(option, text); });
    });
}

CORVANE_EXPORT std::int32_t ThreatScanner_GetOption(CThreatScannerStruct* instance, std::int32_t option,
                                                    std::int32_t* value) {
    return Guarded([&] {
        if (!value) return THREAT_SCANNER_INVALID_ARGUMENT;
        return InstanceRegistry::Get().With(instance, [&](CThreatScannerStruct& target) {
            // Reads as 1 only while a scan runs and has been asked to stop. A stop set with the
            // value 5 also reads back as 1, and a flag left from a finished call reads as 0.
            if (option == THREAT_SCANNER_OPTION_STOP_SCAN) {
                *value = target.scanning.load() && target.stopRequested.load() ? 1 : 0;
                return THREAT_SCANNER_SUCCESS;
            }
            return target.options.Get(option, *value);
        });
    });
}

CORVANE_EXPORT std::int32_t ThreatScanner_SetScanCallback2(CThreatScannerStruct* instance,
                                                           ThreatScannerScanCallback2 callback, void* context) {
    return Guarded([&] {
        // Callback and context are replaced within one registry call, as they belong together. The
        // context is stored as a bare pointer, so the host must keep it valid for as long as the
        // callback may be called.
        return InstanceRegistry::Get().With(instance, [&](CThreatScannerStruct& target) {
            target.scanCallback = callback;
            target.scanContext = context;
            return THREAT_SCANNER_SUCCESS;
        });
    });
}

CORVANE_EXPORT std::int32_t ThreatScanner_SetPasswordCallback(CThreatScannerStruct* instance,
                                                              ThreatScannerPasswordCallback callback, void* context) {
    return Guarded([&] {
        return InstanceRegistry::Get().With(instance, [&](CThreatScannerStruct& target) {
            target.passwordCallback = callback;
            target.passwordContext = context;
            return THREAT_SCANNER_SUCCESS;
        });
    });
}

// ---- Scans -------------------------------------------------------------------------------------------------------

CORVANE_EXPORT std::int32_t ThreatScanner_ScanObject(CThreatScannerStruct* instance, std::int32_t objectType,
                                                     const char16_t* path, std::int32_t, std::int32_t* objectStatus,
                                                     std::int32_t* threatType, const char16_t** threatName,
                                                     std::int32_t pid, const char16_t* reportedPath) {
    return Guarded([&] {
        // The outputs are checked before the scan because Answer writes through them without
        // looking.
        if (!path || !objectStatus || !threatType || !threatName) return THREAT_SCANNER_INVALID_ARGUMENT;
        const bool bootSector = objectType == THREAT_SCANNER_OBJECT_BOOT_SECTOR;
        if (!NamesFile(objectType) && !bootSector) return THREAT_SCANNER_NOT_SUPPORTED;
        const std::string bytes = ToUtf8(path);
        if (bytes.empty()) return THREAT_SCANNER_PATH_ERROR;

        // Claims the instance for this call; any result but success ends the call before a file is
        // opened. It is declared ahead of the session, which is built from its settings, and so is
        // destroyed after it.
        ActiveScan scan(instance);
        if (scan.Result() != THREAT_SCANNER_SUCCESS) return scan.Result();
        // The shared reference is taken once, so the whole scan works with one engine even if
        // another becomes current meanwhile.
        std::shared_ptr<const CompiledEngine> engine = EngineHost::Get().Current();
        if (!engine) return THREAT_SCANNER_INIT_REQUIRED;

        ScanRequest request;
        request.objectType = objectType;
        // A null or empty reported path falls back to the scanned one: "/tmp/a.bin" with "" is
        // reported as "/tmp/a.bin". The original path is the scanned one in either case.
        request.reportedPath = reportedPath && *reportedPath ? std::u16string(reportedPath) : std::u16string(path);
        request.originalPath = path;
        request.pid = pid;
        // For a boot sector the action path is left unset, since the path names a device or an
        // image and not an infected file to act on.
        if (!bootSector) request.actionPath = bytes;
        // The engine and the request are moved away here and must not be used below; bytes was
        // copied into the request and stays usable.
        ScanSession session(*instance, scan.Settings(), std::move(engine), EngineHost::Get().QuarantineStore(),
                            std::move(request));
        // The path is walked, opened and acted on with the acting user's access.
        const FileSystemHelper::OpensAsUser actingUser(ActingUserOf(scan.Settings().options));

        HeldFile file;
        std::int32_t result;
        // Only a boot sector scan may open a block device. "/data/" comes back as NotRegular
        // because it names a folder, while the relative "data/x" comes back as Failed. Both are
        // reported through the session, so their result still goes through Answer like that of a
        // scan.
        switch (HeldFile::Open(bytes, bootSector, file)) {
            case HeldFile::Opening::NotRegular:
                result = session.ReportNotScanned(THREAT_SCANNER_SCAN_FLAG_NOT_REGULAR_FILE);
                break;
            case HeldFile::Opening::Failed:
                result = session.ReportNotScanned(THREAT_SCANNER_SCAN_FLAG_OPEN_FAILED);
                break;
            case HeldFile::Opening::Opened:
            default:
                if (bootSector) {
                    result = ScanBootSector(session, file);
                } else {
                    // The number is read before the move, which leaves file empty. The session
                    // then holds the open file, which keeps the descriptor usable during the scan.
                    const int descriptor = file.Descriptor();
                    session.HoldFile(std::move(file));
                    result = session.ScanDescriptor(descriptor, bytes);
                }
                break;
        }
        return Answer(instance, session, result, objectStatus, threatType, threatName);
    });
}

CORVANE_EXPORT std::int32_t ThreatScanner_ScanObjectByHandle(CThreatScannerStruct* instance,
                                                             std::int32_t fileDescriptor, const char16_t* path,
                                                             std::int32_t, std::int32_t* objectStatus,
                                                             std::int32_t* threatType, const char16_t** threatName,
                                                             std::int32_t pid) {
    return Guarded([&] {
        if (!objectStatus || !threatType || !threatName) return THREAT_SCANNER_INVALID_ARGUMENT;
        struct stat status {};
        // Tested before the instance is claimed. The status obtained here also decides below
        // whether the content may be read, and is passed on to the scan.
        if (fileDescriptor < 0 || ::fstat(fileDescriptor, &status) != 0) return THREAT_SCANNER_INVALID_HANDLE;

        ActiveScan scan(instance);
        if (scan.Result() != THREAT_SCANNER_SUCCESS) return scan.Result();
        std::shared_ptr<const CompiledEngine> engine = EngineHost::Get().Current();
        if (!engine) return THREAT_SCANNER_INIT_REQUIRED;

        const std::string bytes = ToUtf8(path);
        // This function takes no object type, so the request keeps its default. The path serves
        // for reporting and for actions; the content comes from the descriptor.
        ScanRequest request;
        request.reportedPath = CopyText(path);
        request.originalPath = request.reportedPath;
        request.actionPath = bytes;
        request.pid = pid;
        const bool named = !bytes.empty();
        ScanSession session(*instance, scan.Settings(), std::move(engine), EngineHost::Get().QuarantineStore(),
                            std::move(request));
        // The path the actions check, the reopen and the actions themselves are the acting user's.
        const FileSystemHelper::OpensAsUser actingUser(ActingUserOf(scan.Settings().options));
        std::int32_t result;
        if (!S_ISREG(status.st_mode)) {
            // Reading a FIFO or a device could block the caller or change the device.
            result = session.ReportNotScanned(THREAT_SCANNER_SCAN_FLAG_NOT_REGULAR_FILE);
        } else {
            // Actions need a path to work on, so a descriptor given without one is scanned with no
            // actions allowed.
            if (named) session.AllowActionsOn(fileDescriptor);
            // Most content is read through pread, which leaves the caller's offset alone: the file is opened
            // again (a descriptor with an offset of its own) only when libclamav reads it itself.
            std::optional<CallerFile> file;
            // The optional stands outside the lambda so that the reopened descriptor outlives the
            // lambda's return and lasts until the scan is over. It ends with this block, so a
            // borrowed offset is back in place before the answer is given.
            result = session.ScanDescriptor(fileDescriptor, bytes, &status, [&] {
                // A second call would replace the first CallerFile and close its descriptor, so a
                // number from an earlier call must not be used after a later one.
                file.emplace(fileDescriptor);
                return file->Descriptor();
            });
        }
        return Answer(instance, session, result, objectStatus, threatType, threatName);
    });
}

CORVANE_EXPORT std::int32_t ThreatScanner_ScanBuffer(CThreatScannerStruct* instance, const void* buffer,
                                                     std::int32_t objectType, std::uint32_t size,
                                                     std::uint32_t* scannedSize, std::int32_t,
                                                     std::int32_t* objectStatus, std::int32_t* threatType,
                                                     const char16_t** threatName) {
    return Guarded([&] {
        // A null buffer is accepted only as empty content: null with size 0 goes on to the scan,
        // null with size 10 is refused.
        if ((!buffer && size) || !objectStatus || !threatType || !threatName) return THREAT_SCANNER_INVALID_ARGUMENT;

        ActiveScan scan(instance);
        if (scan.Result() != THREAT_SCANNER_SUCCESS) return scan.Result();
        std::shared_ptr<const CompiledEngine> engine = EngineHost::Get().Current();
        if (!engine) return THREAT_SCANNER_INIT_REQUIRED;

        ScanRequest request;
        // No path is set, as memory has none to report or act on. Unlike in
        // ThreatScanner_ScanObject, the type is passed on without a check.
        request.objectType = objectType;
        ScanSession session(*instance, scan.Settings(), std::move(engine), EngineHost::Get().QuarantineStore(),
                            std::move(request));
        const std::int32_t result = session.ScanMemory(buffer, size);
        // The scanned size is optional. It is the full size given, and is left untouched when the
        // scan fails.
        if (result == THREAT_SCANNER_SUCCESS && scannedSize) *scannedSize = size;
        return Answer(instance, session, result, objectStatus, threatType, threatName);
    });
}

CORVANE_EXPORT std::int32_t ThreatScanner_ScanMappedMemory(CThreatScannerStruct* instance, std::int32_t objectType,
                                                           const char16_t* path, std::uint64_t mappingHandle,
                                                           std::int64_t size, std::int32_t* objectStatus,
                                                           std::int32_t* threatType, const char16_t** threatName) {
    return Guarded([&] {
        // A negative size has to be refused here: cast to unsigned below, -1 would become the
        // largest 64-bit value and the whole file would be scanned.
        if (size < 0 || !objectStatus || !threatType || !threatName) return THREAT_SCANNER_INVALID_ARGUMENT;
        struct stat status {};
        // The handle is a file descriptor carried in 64 bits. The range is tested before the cast,
        // because 4294967299 could be narrowed to 3 and so name an unrelated open file.
        if (mappingHandle > static_cast<std::uint64_t>(INT_MAX) ||
            ::fstat(static_cast<int>(mappingHandle), &status) != 0)
            return THREAT_SCANNER_INVALID_HANDLE;
        const int descriptor = static_cast<int>(mappingHandle);

        ActiveScan scan(instance);
        if (scan.Result() != THREAT_SCANNER_SUCCESS) return scan.Result();
        std::shared_ptr<const CompiledEngine> engine = EngineHost::Get().Current();
        if (!engine) return THREAT_SCANNER_INIT_REQUIRED;

        // The path is only a label for reports here: neither an original path nor an action path
        // is set.
        ScanRequest request;
        request.objectType = objectType;
        request.reportedPath = CopyText(path);
        ScanSession session(*instance, scan.Settings(), std::move(engine), EngineHost::Get().QuarantineStore(),
                            std::move(request));
        std::int32_t result;
        if (!S_ISREG(status.st_mode)) {
            result = session.ReportNotScanned(THREAT_SCANNER_SCAN_FLAG_NOT_REGULAR_FILE);
        } else {
            // Content past the end of the file does not exist; asking for it would only fail the reads.
            const auto available = static_cast<std::uint64_t>(status.st_size);
            // With a file of 5000 bytes, a size of 8192 is cut to 5000, while a size of 1000 stays
            // and only the beginning is scanned.
            const std::uint64_t length = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), available);
            // Opened before the scan begins, not on demand as in ThreatScanner_ScanObjectByHandle,
            // and released before Answer runs.
            const CallerFile file(descriptor);
            result = session.ScanThroughReads(file.Descriptor(), static_cast<std::size_t>(length));
        }
        return Answer(instance, session, result, objectStatus, threatType, threatName);
    });
}

// ---- Database information and keys -------------------------------------------------------------------------------

CORVANE_EXPORT std::int32_t ThreatScanner_GetDatabaseInformation(CThreatScannerStruct* instance,
                                                                 std::uint32_t* signatureCount,
                                                                 std::uint32_t* releaseTime) {
    return Guarded([&] {
        if (!signatureCount || !releaseTime) return THREAT_SCANNER_INVALID_ARGUMENT;
        // The empty callable does no work; the call only asks the registry whether it knows the
        // instance, and its error code is returned if not.
        const std::int32_t known =
            InstanceRegistry::Get().With(instance, [](CThreatScannerStruct&) { return THREAT_SCANNER_SUCCESS; });
        if (known != THREAT_SCANNER_SUCCESS) return known;
        // Both values are read from this one reference, so the count and the time belong to the
        // same engine even if a new one becomes current between the two reads.
        const std::shared_ptr<const CompiledEngine> engine = EngineHost::Get().Current();
        if (!engine) return THREAT_SCANNER_INIT_REQUIRED;
        *signatureCount = engine->SignatureCount();
        *releaseTime = engine->ReleaseTime();
        return THREAT_SCANNER_SUCCESS;
    });
}

// Answers the same for any arguments and looks at none of them, not even the instance.
CORVANE_EXPORT std::int32_t ThreatScanner_GetKeys(CThreatScannerStruct*, void*, std::int32_t, void*) {
    return THREAT_SCANNER_NOT_SUPPORTED;
}

// The exported functions have exactly the types the interface gives them.
#define CHECK_ENTRY_POINT(name) \
    static_assert(std::is_same<decltype(&name), name##_t>::value, #name " matches its declared type")
// Checked at compile time: each line compares a function's address type with the type of the same
// name ending in _t. Binding by name would not notice a difference such as a signed parameter in
// place of an unsigned one; here it stops the build. A newly exported function needs its own line.
CHECK_ENTRY_POINT(ThreatScanner_InitializeEx);
CHECK_ENTRY_POINT(ThreatScanner_GetSmartDBFunctions);
CHECK_ENTRY_POINT(ThreatScanner_EnableGZfltIntegration);
CHECK_ENTRY_POINT(ThreatScanner_DisableGZfltIntegration);
CHECK_ENTRY_POINT(ThreatScanner_Uninitialize);
CHECK_ENTRY_POINT(ThreatScanner_SetLogCallback);
CHECK_ENTRY_POINT(ThreatScanner_SetStateCallback);
CHECK_ENTRY_POINT(ThreatScanner_CreateInstance);
CHECK_ENTRY_POINT(ThreatScanner_DestroyInstance);
CHECK_ENTRY_POINT(ThreatScanner_SetIntOption);
CHECK_ENTRY_POINT(ThreatScanner_SetStringOption);
CHECK_ENTRY_POINT(ThreatScanner_GetOption);
CHECK_ENTRY_POINT(ThreatScanner_SetScanCallback2);
CHECK_ENTRY_POINT(ThreatScanner_SetPasswordCallback);
CHECK_ENTRY_POINT(ThreatScanner_ScanObject);
CHECK_ENTRY_POINT(ThreatScanner_ScanObjectByHandle);
CHECK_ENTRY_POINT(ThreatScanner_ScanBuffer);
CHECK_ENTRY_POINT(ThreatScanner_ScanMappedMemory);
CHECK_ENTRY_POINT(ThreatScanner_GetDatabaseInformation);
CHECK_ENTRY_POINT(ThreatScanner_GetKeys);
#undef CHECK_ENTRY_POINT
