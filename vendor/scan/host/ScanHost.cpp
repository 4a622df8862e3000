// The scan engine's host program: started by the scan engine library (never forked from the service, whose
// threads may hold libclamav's locks), it compiles one definitions folder and then forks the scanning workers the
// library asks for. The workers share the compiled engine copy-on-write and each runs libclamav alone in its own
// process: libclamav's process-wide locks (its descriptor maps above all) then hold up nobody else. A worker only
// runs libclamav; every layer callback goes back to the library as a message, and the library decides (reports,
// actions, limits, stop) as it does for a scan on its own thread.
//
// Descriptor 3 is the socket to the library; when the library ends it, the host ends its workers and exits.

#include "Channel.h"
#include "EngineLimits.h"
#include "VendorSdk/ThreatScanner.h"

#include <clamav.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ScanEngine;
using Channel::Kind;
using Channel::Writer;

constexpr int LibrarySocket = 3;
// The most a definitions manifest may hold (the update library's own bound).
constexpr off_t ManifestLimit = 1 << 20;

// ---- Compiling ---------------------------------------------------------------------------------------------------

bool EndsWith(const std::string& text, const char* suffix) {
    const std::size_t length = std::strlen(suffix);
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

bool IsContainerDatabase(const std::string& name) { return EndsWith(name, ".cvd") || EndsWith(name, ".cld"); }

// The signature files libclamav reads from a folder, bytecode (.cbc) left out as it is never loaded.
bool IsSignatureDatabase(const std::string& name) {
    static const char* const extensions[] = {".cvd", ".cld", ".cud",  ".db",  ".hdb",  ".hsb",  ".hdu", ".hsu",
                                             ".mdb", ".msb", ".mdu",  ".msu", ".ndb",  ".ndu",  ".ldb", ".ldu",
                                             ".idb", ".cdb", ".crb",  ".pdb", ".gdb",  ".wdb",  ".ftm", ".fp",
                                             ".sfp", ".ign", ".ign2", ".yar", ".yara", ".pwdb", ".imp"};
    for (const char* extension : extensions)
        if (EndsWith(name, extension)) return true;
    return false;
}

// The release time a set installed by the definitions updater carries in its manifest ("released", ISO basic
// form, UTC); 0 when the folder holds no such manifest. The files' own times are the install's, not the set's.
std::uint32_t ManifestReleaseTime(const std::string& folder) {
    const int file = ::open((folder + "/manifest.json").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return 0;
    struct stat status {};
    std::string text;
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= ManifestLimit) {
        text.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = ::pread(file, &text[done], text.size() - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        text.resize(done);
    }
    ::close(file);
    std::string released;
    try {
        const nlohmann::json manifest = nlohmann::json::parse(text);
        released = manifest.at("released").get<std::string>();
    } catch (const std::exception&) {
        return 0;
    }
    // YYYYMMDDTHHMMSS, perhaps with a fraction of a second, which is left out.
    struct tm parts {};
    char rest = 0;
    if (released.size() < 15 || released[8] != 'T' ||
        std::sscanf(released.c_str(), "%4d%2d%2dT%2d%2d%2d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &rest) < 6 ||
        (rest != 0 && rest != '.' && rest != ','))
        return 0;
    for (std::size_t i = 0; i < 15; ++i)
        if (i != 8 && (released[i] < '0' || released[i] > '9')) return 0;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
        parts.tm_min > 59 || parts.tm_sec > 60)
        return 0;
    const time_t seconds = ::timegm(&parts);
    if (seconds <= 0 || static_cast<std::uint64_t>(seconds) > UINT32_MAX) return 0;
    return static_cast<std::uint32_t>(seconds);
}

// When the definitions were released: the release time of the set's manifest, else the newest build time of the
// signed containers, or else the newest modification time of the signature files (a folder a user filled).
std::uint32_t ReleaseTimeOf(const std::string& folder) {
    if (const std::uint32_t released = ManifestReleaseTime(folder)) return released;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return 0;
    std::uint32_t built = 0;
    std::uint32_t modified = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (!IsSignatureDatabase(name)) continue;
        const std::string path = folder + "/" + name;
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        modified = std::max(modified, static_cast<std::uint32_t>(status.st_mtime));
        if (IsContainerDatabase(name)) {
            if (cl_cvd* header = cl_cvdhead(path.c_str())) {
                built = std::max(built, static_cast<std::uint32_t>(header->stime));
                cl_cvdfree(header);
            }
        }
    }
    ::closedir(directory);
    return built ? built : modified;
}

bool SetNumber(cl_engine* engine, cl_engine_field field, long long value) {
    return cl_engine_set_num(engine, field, value) == CL_SUCCESS;
}

// The messages that need no answer wait here and go with the next one that does (or the scan's end): the library
// then wakes once for them all, in their order.
std::vector<std::string> pending;

// What decides the post-scan answers of the running scan, which the worker gives itself: whether the scan may add
// to libclamav's cache (the library's verdict when the scan started), whether libclamav reported an error, and
// whether the library skipped an inner layer (or broke one off). With the stop request that is all the library
// would answer from; what it closes and reports on the callback (the message goes to it all the same) runs before
// it answers anything else, in order.
struct ScanState {
    bool teachesCache = false;
    bool errorReported = false;
    bool skipped = false;
} scanState;

// The socket libclamav's messages go to: the library's while the engine compiles, a worker's own while it scans.
int messageSocket = LibrarySocket;

void Post(const Writer& message);

void RelayMessage(enum cl_msg severity, const char*, const char* message, void*) {
    Writer line(Kind::Log);
    line.Number(severity).Text(message ? message : "");
    if (messageSocket != LibrarySocket) {
        if (severity == CL_MSG_ERROR) scanState.errorReported = true;
        Post(line);
        return;
    }
    Channel::Send(messageSocket, line);
}

void InstallWorkerCallbacks(cl_engine* engine);

std::int32_t Compile(const std::string& definitions, const std::string& extractionFolder, cl_engine*& compiled,
                     unsigned int& signatures) {
    if (cl_init(CL_INIT_DEFAULT) != CL_SUCCESS) return THREAT_SCANNER_COULD_NOT_INITIALIZE;
    cl_engine* engine = cl_engine_new();
    if (!engine) return THREAT_SCANNER_ALLOCATING_ENGINE;
    compiled = engine;
    if (cl_engine_set_str(engine, CL_ENGINE_TMPDIR, extractionFolder.c_str()) != CL_SUCCESS)
        return THREAT_SCANNER_TMP_PATH;
    // libclamav's own defaults would let one archive make it extract 400 MiB; these bound every scan call. What
    // a limit keeps from being scanned is reported, never taken for clean (the library's ScanSession).
    if (!SetNumber(engine, CL_ENGINE_MAX_SCANSIZE, EngineLimits::MaxScanSize) ||
        !SetNumber(engine, CL_ENGINE_MAX_FILESIZE, EngineLimits::MaxFileSize) ||
        !SetNumber(engine, CL_ENGINE_MAX_RECURSION, EngineLimits::MaxRecursion) ||
        !SetNumber(engine, CL_ENGINE_MAX_FILES, EngineLimits::MaxFiles) ||
        !SetNumber(engine, CL_ENGINE_MAX_SCANTIME, EngineLimits::MaxScanTimeMilliseconds))
        return THREAT_SCANNER_LOADING_ENGINE;
    // libclamav's cache of clean content stays on: identical inner copies (the members of a nested archive) are
    // then scanned once. It is keyed by content alone, so only a scan that looked at everything may add to it
    // (the library answers the post-scan callback accordingly). Each worker has its own copy of it.
    if (cl_load(definitions.c_str(), engine, &signatures, CL_DB_STDOPT & ~CL_DB_BYTECODE) != CL_SUCCESS ||
        signatures == 0)
        return THREAT_SCANNER_LOADING_ENGINE;
    InstallWorkerCallbacks(engine);
    const cl_error_t result = cl_engine_compile(engine);
    if (result == CL_EMEM) return THREAT_SCANNER_NO_MEMORY;
    if (result != CL_SUCCESS) return THREAT_SCANNER_LOADING_ENGINE;
    return THREAT_SCANNER_SUCCESS;
}

// ---- A worker ----------------------------------------------------------------------------------------------------

// The worker's socket to the library, and the page where the library mirrors the running scan's stop request.
int workerSocket = -1;
const std::atomic<std::uint32_t>* stopPage = nullptr;

bool Stopped() { return stopPage->load(std::memory_order_relaxed) != 0; }

// The library is gone (or answered nonsense): nothing the worker does any more has a reader.
[[noreturn]] void Lost() { ::_exit(0); }

void Post(const Writer& message) { pending.push_back(message.Bytes()); }

void Flush(const Writer& last) {
    pending.push_back(last.Bytes());
    const bool sent = Channel::SendAll(workerSocket, pending);
    pending.clear();
    if (!sent) Lost();
}

cl_error_t Ask(const Writer& question) {
    Flush(question);
    Channel::Message answer;
    if (Channel::Receive(workerSocket, answer) != Channel::Receiving::Received) Lost();
    Channel::Reader reader(answer.bytes);
    const std::int64_t result = reader.Number();
    if (reader.MessageKind() != Kind::Answer || !reader.Ok()) Lost();
    return static_cast<cl_error_t>(result);
}

cl_error_t OnFileInspection(int fd, const char* type, const char**, std::size_t, const char* name, std::size_t size,
                            const char*, std::uint32_t level, std::uint32_t attributes, void*) {
    Writer message(Kind::Inspect);
    message.Number(fd).Text(type ? type : "").Text(name ? name : "").Number(static_cast<std::int64_t>(size));
    message.Number(level).Number(attributes);
    // The scanned object itself: the library only records it, and the answer is the stop request.
    if (level == 0) {
        Post(message);
        return Stopped() ? CL_BREAK : CL_CLEAN;
    }
    const cl_error_t answer = Ask(message);
    if (answer == CL_BREAK) scanState.skipped = true;
    return answer;
}

cl_error_t OnPreScan(int, const char*, void*) { return Stopped() ? CL_BREAK : CL_CLEAN; }

cl_error_t OnPostScan(int fd, int, const char*, void*) {
    Post(Writer(Kind::PostScan).Number(fd));
    return scanState.teachesCache && !scanState.skipped && !scanState.errorReported && !Stopped() ? CL_CLEAN : CL_VIRUS;
}

void OnThreatFound(int fd, const char* threat, void*) {
    if (threat) Post(Writer(Kind::Found).Number(fd).Text(threat));
}

void InstallWorkerCallbacks(cl_engine* engine) {
    cl_engine_set_clcb_file_inspection(engine, &OnFileInspection);
    cl_engine_set_clcb_pre_scan(engine, &OnPreScan);
    cl_engine_set_clcb_post_scan(engine, &OnPostScan);
    cl_engine_set_clcb_virus_found(engine, &OnThreatFound);
}

struct ReadSource {
    int descriptor;
};

off_t ReadAt(void* handle, void* buffer, std::size_t count, off_t offset) {
    const auto& source = *static_cast<const ReadSource*>(handle);
    // A stop ends the scan of a large object at its next read instead of after the whole object was matched.
    if (Stopped()) {
        errno = ECANCELED;
        return -1;
    }
    ssize_t read;
    do {
        read = ::pread(source.descriptor, buffer, count, offset);
    } while (read < 0 && errno == EINTR);
    return read;
}

struct Outcome {
    cl_error_t result = CL_CLEAN;
    bool unmapped = false;  // the content could not be mapped (no memory)
};

Outcome ScanMap(cl_fmap_t* map, const cl_engine* engine, const char* name, cl_scan_options& options) {
    if (!map) return Outcome{CL_EMEM, true};
    const char* threat = nullptr;
    unsigned long scanned = 0;
    const cl_error_t result = cl_scanmap_callback(map, name, &threat, &scanned, engine, &options, nullptr);
    cl_fmap_close(map);
    return Outcome{result, false};
}

// The room small files are read into, kept from one scan to the next; what a larger file needed is given back.
constexpr std::size_t KeptReadRoom = 256u << 10;

// The descriptor's first `size` bytes read into memory (pread, in steps a stop ends) and scanned from there.
Outcome ScanReadWhole(const cl_engine* engine, int descriptor, std::size_t size, const char* name,
                      cl_scan_options& options) {
    static std::unique_ptr<char[]> kept;
    std::unique_ptr<char[]> own;
    char* data;
    if (size <= KeptReadRoom) {
        // Not zeroed: every byte scanned is read first.
        if (!kept) kept.reset(new (std::nothrow) char[KeptReadRoom]);
        data = kept.get();
    } else {
        own.reset(new (std::nothrow) char[size]);
        data = own.get();
    }
    if (!data) return Outcome{CL_EMEM, true};
    std::size_t length = 0;
    while (length < size) {
        if (Stopped()) return Outcome{CL_BREAK, false};
        const ssize_t read = ::pread(descriptor, data + length, std::min(size - length, EngineLimits::ReadStep),
                                     static_cast<off_t>(length));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return Outcome{CL_EREAD, false};
        if (read == 0) break;  // the file shrank meanwhile: its content ends here
        length += static_cast<std::size_t>(read);
    }
    if (length == 0) return Outcome{CL_CLEAN, false};
    return ScanMap(cl_fmap_open_memory(data, length), engine, name, options);
}

Outcome RunScan(const cl_engine* engine, Channel::Message& request) {
    Channel::Reader reader(request.bytes);
    const auto work = static_cast<Channel::Work>(reader.Number());
    const auto size = static_cast<std::size_t>(reader.Number());
    const int aging = static_cast<int>(reader.Number());
    cl_scan_options options{};
    options.general = static_cast<std::uint32_t>(reader.Number());
    options.parse = static_cast<std::uint32_t>(reader.Number());
    options.heuristic = static_cast<std::uint32_t>(reader.Number());
    options.mail = static_cast<std::uint32_t>(reader.Number());
    options.dev = static_cast<std::uint32_t>(reader.Number());
    scanState = ScanState{};
    scanState.teachesCache = reader.Number() != 0;
    const std::string name = reader.Text();
    const std::string_view content = reader.View();
    if (!reader.Ok()) Lost();
    const char* const nameOrNull = name.empty() ? nullptr : name.c_str();
    const int descriptor = request.descriptors.empty() ? -1 : request.descriptors.front().Get();
    if (work != Channel::Work::Inline && descriptor < 0) Lost();

    switch (work) {
        case Channel::Work::Inline:
            return ScanMap(cl_fmap_open_memory(content.data(), content.size()), engine, nameOrNull, options);
        case Channel::Work::Memory: {
            void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
            if (mapping == MAP_FAILED) return Outcome{CL_EMEM, true};
            const Outcome outcome = ScanMap(cl_fmap_open_memory(mapping, size), engine, nameOrNull, options);
            ::munmap(mapping, size);
            return outcome;
        }
        case Channel::Work::ReadWhole:
            return ScanReadWhole(engine, descriptor, size, nameOrNull, options);
        case Channel::Work::ThroughReads: {
            ReadSource source{descriptor};
            // Without aging libclamav reads into a buffer of its own; aging bounds the memory of larger content.
            return ScanMap(cl_fmap_open_handle(&source, 0, size, ReadAt, aging), engine, nameOrNull, options);
        }
        case Channel::Work::Descriptor: {
            const char* threat = nullptr;
            unsigned long scanned = 0;
            return Outcome{cl_scandesc_callback(descriptor, nameOrNull, &threat, &scanned, engine, &options, nullptr),
                           false};
        }
    }
    Lost();
}

// The engine's extraction folder, which the library made and keeps, and the folder of this worker's own within it
// (empty where it could not be made: the worker then extracts into the shared one).
std::string extractionFolder;
std::string ownFolder;
// Held open so that the look before every scan is an fstat, not a walk of the folder's path.
int ownFolderHandle = -1;

std::string FolderOf(pid_t worker) { return extractionFolder + "/worker-" + std::to_string(worker); }

// libclamav makes, opens up and removes a folder for every object it scans: in one folder shared by every worker
// each of those waits for that folder's lock while another worker's is made or removed. Each worker extracts into a
// folder of its own instead, which the host removes when the worker has ended.
void TakeOwnFolder(const cl_engine* engine) {
    const std::string folder = FolderOf(::getpid());
    if ((::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ||
        // The compiled engine is this process's copy: setting its folder touches no other worker's.
        cl_engine_set_str(const_cast<cl_engine*>(engine), CL_ENGINE_TMPDIR, folder.c_str()) != CL_SUCCESS)
        return;
    ownFolder = folder;
    ownFolderHandle = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The library makes the engine's folder again when it was removed under a running engine, and this worker's with
// it is gone (its held handle then names a folder with no links left): looked at before every message, and made
// again where it went (a look, unlike an attempt to make it, takes no lock of the parent).
void KeepOwnFolder() {
    if (ownFolder.empty()) return;
    struct stat status {};
    if (ownFolderHandle >= 0 && ::fstat(ownFolderHandle, &status) == 0 && status.st_nlink > 0) return;
    if (::mkdir(ownFolder.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (ownFolderHandle >= 0) ::close(ownFolderHandle);
    ownFolderHandle = ::open(ownFolder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The files of a batch, each read whole and scanned in turn, each ended by its own Done. The answers wait and go
// together (with whatever the next question flushes), so the library wakes once for a batch of small files; a
// batch that takes long sends what it has every FlushMilliseconds, so the library hears from a worker that works.
constexpr long FlushMilliseconds = 50;

long Milliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void RunBatch(const cl_engine* engine, Channel::Message& request) {
    Channel::Reader reader(request.bytes);
    cl_scan_options options{};
    options.general = static_cast<std::uint32_t>(reader.Number());
    options.parse = static_cast<std::uint32_t>(reader.Number());
    options.heuristic = static_cast<std::uint32_t>(reader.Number());
    options.mail = static_cast<std::uint32_t>(reader.Number());
    options.dev = static_cast<std::uint32_t>(reader.Number());
    const std::int64_t count = reader.Number();
    if (!reader.Ok() || count <= 0 || static_cast<std::size_t>(count) != request.descriptors.size()) Lost();
    long flushed = Milliseconds();
    static std::string name;
    for (std::int64_t index = 0; index < count; ++index) {
        const auto size = static_cast<std::size_t>(reader.Number());
        const bool teachesCache = reader.Number() != 0;
        const std::string_view named = reader.View();
        if (!reader.Ok() || size > EngineLimits::InMemoryLimit) Lost();
        name.assign(named);
        scanState = ScanState{};
        scanState.teachesCache = teachesCache;
        cl_scan_options own = options;
        const Outcome outcome = ScanReadWhole(engine, request.descriptors[static_cast<std::size_t>(index)].Get(), size,
                                              name.empty() ? nullptr : name.c_str(), own);
        // The file is the library's again: nothing of it stays here.
        request.descriptors[static_cast<std::size_t>(index)].Reset();
        const Writer done = Writer(Kind::Done).Number(outcome.result).Number(outcome.unmapped ? 1 : 0).Number(index);
        if (index + 1 == count || Milliseconds() - flushed >= FlushMilliseconds) {
            Flush(done);
            flushed = Milliseconds();
        } else {
            Post(done);
        }
    }
    if (!reader.AtEnd()) Lost();
}

[[noreturn]] void RunWorker(const cl_engine* engine, int socket) {
    workerSocket = socket;
    messageSocket = socket;
    TakeOwnFolder(engine);
    Channel::Message request;
    for (;;) {
        if (Channel::Receive(socket, request) != Channel::Receiving::Received) Lost();
        const Kind kind = Channel::Reader(request.bytes).MessageKind();
        // Once a message: a batch's small files are read and scanned within moments of it.
        KeepOwnFolder();
        if (kind == Kind::ScanBatch) {
            RunBatch(engine, request);
            continue;
        }
        if (kind != Kind::Scan) Lost();
        const Outcome outcome = RunScan(engine, request);
        Flush(Writer(Kind::Done).Number(outcome.result).Number(outcome.unmapped ? 1 : 0).Number(0));
    }
}

// ---- The host ----------------------------------------------------------------------------------------------------

std::set<pid_t> workers;

// What an ended worker left in its folder: a worker killed in a scan leaves what it had extracted.
void RemoveFolderOf(pid_t worker) {
    const std::string folder = FolderOf(worker);
    const auto removeEntry = [](const char* path, const struct stat*, int, FTW*) {
        ::remove(path);
        return 0;  // on past what could not be removed
    };
    ::nftw(folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void ReapWorkers() {
    for (;;) {
        const pid_t ended = ::waitpid(-1, nullptr, WNOHANG);
        if (ended <= 0) return;
        if (workers.erase(ended)) RemoveFolderOf(ended);
    }
}

pid_t Spawn(const cl_engine* engine, Channel::Message& request) {
    if (request.descriptors.size() != 2) return 0;
    const int socket = request.descriptors[0].Get();
    void* page =
        ::mmap(nullptr, sizeof(std::atomic<std::uint32_t>), PROT_READ, MAP_SHARED, request.descriptors[1].Get(), 0);
    if (page == MAP_FAILED) return 0;
    const pid_t host = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // A worker lives as long as its host: one whose host was killed has nobody to answer to.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != host) ::_exit(0);
        ::close(LibrarySocket);
        ::prctl(PR_SET_NAME, "scanworker");
        // libclamav names each scan's folder from the C library's random numbers, whose state every worker got
        // from the host: without a seed of their own, workers scanning at the same moment into the shared
        // extraction folder (where one could not make its own) would pick the same folder, and one would remove the
        // other's.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::srand(static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(now.tv_nsec));
        stopPage = static_cast<const std::atomic<std::uint32_t>*>(page);
        RunWorker(engine, socket);
    }
    ::munmap(page, sizeof(std::atomic<std::uint32_t>));
    if (child > 0) workers.insert(child);
    return child > 0 ? child : 0;
}

[[noreturn]] void EndHost() {
    for (const pid_t worker : workers) ::kill(worker, SIGKILL);
    while (!workers.empty()) {
        const pid_t ended = ::waitpid(-1, nullptr, 0);
        if (ended < 0) break;
        workers.erase(ended);
    }
    // The compiled engine is not freed: the process ends, and its pages with it.
    ::_exit(0);
}

}  // namespace

int main() {
    // Whatever the library's process had open stays there.
    ::syscall(SYS_close_range, LibrarySocket + 1, ~0u, 0);
    ::signal(SIGPIPE, SIG_IGN);

    Channel::Message start;
    if (Channel::Receive(LibrarySocket, start) != Channel::Receiving::Received) return 1;
    Channel::Reader reader(start.bytes);
    const std::string definitions = reader.Text();
    extractionFolder = reader.Text();
    if (reader.MessageKind() != Kind::Start || !reader.Ok()) return 1;

    cl_set_clcb_msg(RelayMessage);
    cl_engine* engine = nullptr;
    unsigned int signatures = 0;
    const std::int32_t result = Compile(definitions, extractionFolder, engine, signatures);
    if (!Channel::Send(LibrarySocket, Writer(Kind::Started)
                                          .Number(result)
                                          .Number(signatures)
                                          .Number(result == THREAT_SCANNER_SUCCESS ? ReleaseTimeOf(definitions) : 0)) ||
        result != THREAT_SCANNER_SUCCESS)
        return 0;

    for (;;) {
        Channel::Message request;
        // Ended workers are reaped at least once a second.
        const Channel::Receiving received = Channel::Receive(LibrarySocket, request, 1000);
        ReapWorkers();
        if (received == Channel::Receiving::TimedOut) continue;
        if (received != Channel::Receiving::Received) EndHost();
        Channel::Reader message(request.bytes);
        switch (message.MessageKind()) {
            case Kind::SpawnWorker: {
                const pid_t worker = Spawn(engine, request);
                request.descriptors.clear();
                if (!Channel::Send(LibrarySocket, Writer(Kind::Spawned).Number(worker))) EndHost();
                break;
            }
            case Kind::KillWorker: {
                const auto worker = static_cast<pid_t>(message.Number());
                // Only a child not yet reaped: its pid cannot have gone to another process.
                if (message.Ok() && workers.count(worker)) ::kill(worker, SIGKILL);
                break;
            }
            default:  // End, or what no library sends
                EndHost();
        }
    }
}
