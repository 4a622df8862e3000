// One scan call of the engine library over the scanning library: its layer callbacks, the reports of inner
// objects, the actions on a detection and the scan calls themselves. It stays whole because the callbacks, the
// reports and the actions share the session's layer stack while the library runs; limits, the log and process
// scans are apart.

#include "ScanSession.h"

#include "EngineLimits.h"
#include "EngineLog.h"
#include "EngineProcesses.h"
#include "FileSystemHelper/OpensAsUser.h"
#include "TimeHelper/Clock.h"
#include "Utf16Text.h"
#include "VendorSdk/Quarantine.h"

#include <clamav.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <string_view>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <set>

namespace ScanEngine {

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// What libclamav names a finding that a post-scan callback made: the mark that keeps a verdict out of its cache
// (OnPostScan), not a threat.
const char* const CallbackVerdict = "Detected.By.Callback";

// The scan call whose libclamav work runs on this thread: libclamav's messages carry no context of their own
// when they come from outside a layer.
thread_local ScanSession* currentSession = nullptr;

class CurrentSession {
  public:
    explicit CurrentSession(ScanSession* session) : previous_(currentSession) { currentSession = session; }
    ~CurrentSession() { currentSession = previous_; }
    CurrentSession(const CurrentSession&) = delete;
    CurrentSession& operator=(const CurrentSession&) = delete;

  private:
    ScanSession* previous_;
};

// A limit finding by the name the engine's results give the limit.
const char* LimitName(const std::string& finding) {
    if (finding.find("MaxRecursion") != std::string::npos) return "MaxLevels";
    if (finding.find("MaxFiles") != std::string::npos) return "MaxFiles";
    if (finding.find("MaxScanTime") != std::string::npos) return "MaxScanTime";
    return "MaxBytes";
}

// The flag that names the first limit reached, by the name NoteLimit was given; none for a finding without one.
std::int32_t LimitFlag(const std::string& name) {
    if (name == "MaxBytes") return THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT;
    if (name == "MaxLevels") return THREAT_SCANNER_SCAN_FLAG_DEPTH_LIMIT;
    if (name == "MaxFiles") return THREAT_SCANNER_SCAN_FLAG_COUNT_LIMIT;
    if (name == "MaxScanTime") return THREAT_SCANNER_SCAN_FLAG_TIME_LIMIT;
    return 0;
}

// libclamav reports more than threats through its detection callback: its heuristics also name content it could
// not look into. Those are facts about the object, not threats. A broken object's finding judges its structure,
// which the part of an object cut at a limit does not show: it counts only for an object read whole.
enum class Finding { Threat, Suspicious, Broken, PasswordProtected, LimitExceeded };

Finding Classify(const std::string& name) {
    if (StartsWith(name, "Heuristics.Encrypted.")) return Finding::PasswordProtected;
    if (StartsWith(name, "Heuristics.Limits.Exceeded")) return Finding::LimitExceeded;
    if (StartsWith(name, "Heuristics.Broken.")) return Finding::Broken;
    if (StartsWith(name, "Heuristics.")) return Finding::Suspicious;
    return Finding::Threat;
}

std::int32_t ThreatTypeOf(const std::string& name) {
    if (StartsWith(name, "PUA.")) return THREAT_SCANNER_THREAT_APP;
    if (name.find("OverlappingFiles") != std::string::npos) return THREAT_SCANNER_THREAT_ARCH_BOMB;
    return THREAT_SCANNER_THREAT_VIRUS;
}

bool IsMail(const std::string& type) { return type == "CL_TYPE_MAIL"; }

std::int32_t ContainerKind(const std::string& type) {
    if (IsMail(type)) return THREAT_SCANNER_ARCHIVE_FLAG_EMAIL;
    static const char* const archives[] = {"ZIP",  "RAR",     "7Z",  "GZ",  "BZ",  "XZ",  "TAR", "CAB", "ARJ",
                                           "CPIO", "ISO9660", "DMG", "XAR", "EGG", "LHA", "SIS", "UDF"};
    for (const char* archive : archives)
        if (type.find(archive) != std::string::npos) return THREAT_SCANNER_ARCHIVE_FLAG_ARCHIVE;
    return THREAT_SCANNER_ARCHIVE_FLAG_OTHER;
}

bool IsDetection(std::int32_t status) {
    return status == THREAT_SCANNER_STATUS_INFECTED || status == THREAT_SCANNER_STATUS_SUSPICIOUS;
}

// Every parse option libclamav knows of; the instance's options take some away.
constexpr std::uint32_t AllParsers = CL_SCAN_PARSE_ARCHIVE | CL_SCAN_PARSE_ELF | CL_SCAN_PARSE_PDF | CL_SCAN_PARSE_SWF |
                                     CL_SCAN_PARSE_HWP3 | CL_SCAN_PARSE_XMLDOCS | CL_SCAN_PARSE_MAIL |
                                     CL_SCAN_PARSE_OLE2 | CL_SCAN_PARSE_HTML | CL_SCAN_PARSE_PE |
                                     CL_SCAN_PARSE_ONENOTE | CL_SCAN_PARSE_IMAGE | CL_SCAN_PARSE_IMAGE_FUZZY_HASH;

cl_scan_options ScanOptionsOf(const InstanceOptions& options) {
    cl_scan_options scan{};
    // All matches: a detection must not end the scan, or the archive members after it would go unreported.
    // Heuristic precedence: heuristic findings arrive while their layer is open, so they reach the right object.
    scan.general = CL_SCAN_GENERAL_ALLMATCHES | CL_SCAN_GENERAL_HEURISTICS | CL_SCAN_GENERAL_HEURISTIC_PRECEDENCE;
    scan.parse = AllParsers;
    if (!options.Flag(THREAT_SCANNER_OPTION_SCAN_ARCHIVES)) scan.parse &= ~CL_SCAN_PARSE_ARCHIVE;
    // With archives looked into, mail is parsed even when the instance leaves it closed, and what lies inside a
    // message is not reported (ScanSession::HiddenByOptions): libclamav then looks as a scan with mail does, and
    // such a scan may add to its cache. Without archives the scan never adds to it, so mail stays closed.
    if (!options.Flag(THREAT_SCANNER_OPTION_SCAN_EMAIL) && !options.Flag(THREAT_SCANNER_OPTION_SCAN_ARCHIVES))
        scan.parse &= ~CL_SCAN_PARSE_MAIL;
    if (!options.Flag(THREAT_SCANNER_OPTION_SCAN_PACKED)) scan.parse &= ~(CL_SCAN_PARSE_PE | CL_SCAN_PARSE_ELF);
    // Protected and oversized content is always noted, so the records can say what was not looked into. Broken
    // executables are always looked for, and reported only by a deep scan: a scan without deep scan then looks
    // at content as a deep scan does, and may share libclamav's cache with it.
    scan.heuristic = CL_SCAN_HEURISTIC_ENCRYPTED_ARCHIVE | CL_SCAN_HEURISTIC_ENCRYPTED_DOC |
                     CL_SCAN_HEURISTIC_EXCEEDS_MAX | CL_SCAN_HEURISTIC_BROKEN;
    return scan;
}

}  // namespace

struct ScanSession::Layer {
    std::uint32_t level = 0;
    std::int32_t depth = 0;  // counts the containers above, not libclamav's normalised views of one object
    int fd = -1;
    std::u16string name;
    std::string type;
    bool normalized = false;  // a normalised view of its parent's content, not an object of its own
    bool skipped = false;     // not scanned: stopped, or beyond the instance's limits
    std::string threat;       // the first threat found in its own content
    std::int32_t threatStatus = THREAT_SCANNER_STATUS_CLEAN;
    bool passwordProtected = false;
    bool limitExceeded = false;
    // The scanned object read only up to the size limit (the layer libclamav saw is a cut copy), or an object inside
    // one, which may run past the cut.
    bool cut = false;
    // The first broken-object finding, judged when the layer ends: it becomes the layer's threat only when the
    // layer was read whole and nothing else was found in it.
    std::string broken;
    bool holdsInnerObjects = false;
    bool holdsThreat = false;
    std::uint32_t innerCount = 0;
};

struct ScanSession::ObjectReport {
    bool inner = false;
    std::int32_t objectType = THREAT_SCANNER_OBJECT_FILE;
    std::u16string parentContainers;
    std::u16string innerObject;
    std::int32_t objectFlags = 0;
    std::int32_t archiveFlags = 0;
    std::int32_t status = THREAT_SCANNER_STATUS_CLEAN;
    std::int32_t scanFlags = 0;
    std::int32_t threatType = THREAT_SCANNER_THREAT_VIRUS;
    std::string threat;
    std::u16string threatName;
    std::int32_t depth = 0;
};

// The result of an action: done (a final status), not possible here (the detection stands and the callback may
// choose again), or tried and failed.
struct ScanSession::Outcome {
    std::int32_t status;
    std::int32_t flags;
    bool final;
};

ScanSession::ScanSession(CThreatScannerStruct& instance, const ScanSettings& settings,
                         std::shared_ptr<const CompiledEngine> engine, const QuarantineStoreHandle* store,
                         ScanRequest request)
    : instance_(instance),
      settings_(settings),
      engine_(std::move(engine)),
      store_(store),
      request_(std::move(request)) {
    Layer root;
    root.name = request_.reportedPath;
    layers_.push_back(std::move(root));
}

ScanSession::~ScanSession() = default;

void ScanSession::HoldFile(HeldFile file) { file_.emplace(std::move(file)); }

void ScanSession::AllowActionsOn(int descriptor) { adoptable_ = descriptor; }

bool ScanSession::Stopped() const { return instance_.stopRequested.load() || failed_; }

bool ScanSession::HiddenByOptions(std::size_t index) const {
    if (settings_.options.Flag(THREAT_SCANNER_OPTION_SCAN_EMAIL)) return false;
    // A normalised view is part of the object it was made from: the message's own text is not hidden.
    while (index > 0 && index < layers_.size() && layers_[index].normalized) --index;
    for (std::size_t i = 0; i < index && i < layers_.size(); ++i)
        if (!layers_[i].normalized && IsMail(layers_[i].type)) return true;
    return false;
}

bool ScanSession::TeachesCache() const {
    const InstanceOptions& options = settings_.options;
    return options.Flag(THREAT_SCANNER_OPTION_SCAN_ARCHIVES) && options.Flag(THREAT_SCANNER_OPTION_SCAN_PACKED) &&
           options.Value(THREAT_SCANNER_OPTION_MAX_ARCHIVE_DEPTH_LEVEL) <= 0 &&
           options.Value(THREAT_SCANNER_OPTION_MAX_ARCHIVE_FILE_SIZE) <= 0 && !skippedAny_ && !Stopped() &&
           !engineError_;
}

void ScanSession::NoteLimit(const char* name) {
    limitExceeded_ = true;
    if (limitName_.empty()) limitName_ = name;
}

void ScanSession::NoteArchiveLeftClosed(const std::string& type) {
    if (!settings_.options.Flag(THREAT_SCANNER_OPTION_SCAN_ARCHIVES) &&
        ContainerKind(type) == THREAT_SCANNER_ARCHIVE_FLAG_ARCHIVE)
        archiveNotOpened_ = true;
}

void ScanSession::OnLibraryMessage(enum cl_msg severity, const char*, const char* message, void*) {
    try {
        std::string text = message ? message : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::uint32_t level = EngineLog::Debug;
        if (severity == CL_MSG_ERROR) level = EngineLog::Error;
        if (severity == CL_MSG_WARN) level = EngineLog::Warning;
        if (ScanSession* session = currentSession) {
            if (severity == CL_MSG_ERROR) {
                session->engineError_ = true;
                if (session->errorName_.empty()) session->errorName_ = "Failed";
            }
            text += ". path=" + ToUtf8(session->request_.reportedPath);
        }
        EngineLog::Get().Write(level, text);
    } catch (...) {
        // Nothing may leave a libclamav callback.
    }
}

void ScanSession::RequestStop() { instance_.stopRequested.store(true); }

// ---- libclamav's layer callbacks: they run inside libclamav, so nothing may leave them as an exception -------

cl_error_t ScanSession::OnFileInspection(int fd, const char* type, const char**, std::size_t, const char* name,
                                         std::size_t size, const char*, std::uint32_t level, std::uint32_t attributes,
                                         void* context) {
    auto& session = *static_cast<ScanSession*>(context);
    try {
        if (level == 0) {
            Layer& root = session.layers_.front();
            root.fd = fd;
            root.type = type ? type : "";
            session.NoteArchiveLeftClosed(root.type);
            return session.Stopped() ? CL_BREAK : CL_CLEAN;
        }
        // An open layer as deep as this one, or deeper, has ended without saying so.
        while (session.layers_.size() > 1 && session.layers_.back().level >= level) session.CloseDeepest();

        Layer& parent = session.layers_.back();
        Layer layer;
        layer.level = level;
        layer.fd = fd;
        layer.type = type ? type : "";
        layer.normalized = (attributes & LAYER_ATTRIBUTES_NORMALIZED) != 0;
        layer.depth = parent.depth + (layer.normalized ? 0 : 1);
        // What lies in a container read only up to a limit may run past the cut, and libclamav tells no offsets to
        // say which: every inner object of a cut container is judged as cut too, never from what may be its part.
        layer.cut = parent.cut;
        if (!layer.normalized) ++parent.innerCount;
        layer.name = name && *name ? FromUtf8(name) : u"#" + FromUtf8(std::to_string(parent.innerCount));

        const InstanceOptions& options = session.settings_.options;
        const std::int32_t maxDepth = options.Value(THREAT_SCANNER_OPTION_MAX_ARCHIVE_DEPTH_LEVEL);
        const std::int32_t maxSize = options.Value(THREAT_SCANNER_OPTION_MAX_ARCHIVE_FILE_SIZE);
        if (session.Stopped()) {
            layer.skipped = true;
        } else if (maxDepth > 0 && layer.depth > maxDepth) {
            layer.skipped = true;
            session.NoteLimit("MaxLevels");
        } else if (maxSize > 0 && size > static_cast<std::size_t>(maxSize)) {
            layer.skipped = true;
            session.NoteLimit("MaxBytes");
        }
        const bool skipped = layer.skipped;
        session.skippedAny_ |= skipped;
        // An attachment that is an archive lies closed inside its message as well; a normalised view is no archive.
        if (!skipped && !layer.normalized && !session.HiddenByOptions(session.layers_.size()))
            session.NoteArchiveLeftClosed(layer.type);
        session.layers_.push_back(std::move(layer));
        return skipped ? CL_BREAK : CL_CLEAN;
    } catch (...) {
        session.failed_ = true;
        return CL_BREAK;
    }
}

cl_error_t ScanSession::OnPreScan(int, const char*, void* context) {
    return static_cast<ScanSession*>(context)->Stopped() ? CL_BREAK : CL_CLEAN;
}

cl_error_t ScanSession::OnPostScan(int fd, int, const char*, void* context) {
    auto& session = *static_cast<ScanSession*>(context);
    try {
        // The scanned object's own end is handled when the whole scan has returned: libclamav may still add
        // findings about it afterwards.
        const std::size_t ending = std::max<std::size_t>(session.LayerOf(fd), 1);
        while (session.layers_.size() > ending) session.CloseDeepest();
    } catch (...) {
        session.failed_ = true;
    }
    // libclamav remembers content it found clean by its content alone and skips it the next time, whatever that
    // scan would look into: a layer this scan did not look at in full is marked (CallbackVerdict), so neither it
    // nor its containers enter the cache. The mark is no finding of this engine.
    return session.TeachesCache() ? CL_CLEAN : CL_VIRUS;
}

void ScanSession::OnThreatFound(int fd, const char* threat, void* context) {
    auto& session = *static_cast<ScanSession*>(context);
    try {
        if (!threat) return;
        const std::string name = threat;
        if (name == CallbackVerdict) return;
        if (StartsWith(name, "Heuristics.Broken.") && !session.settings_.options.Flag(THREAT_SCANNER_OPTION_DEEP_SCAN))
            return;
        const std::size_t index = session.LayerOf(fd);
        if (session.HiddenByOptions(index)) return;
        Layer& layer = session.layers_[index];
        switch (Classify(name)) {
            case Finding::PasswordProtected:
                layer.passwordProtected = true;
                break;
            case Finding::LimitExceeded:
                layer.limitExceeded = true;
                session.NoteLimit(LimitName(name));
                break;
            case Finding::Broken:
                if (layer.broken.empty()) layer.broken = name;
                break;
            case Finding::Suspicious:
            case Finding::Threat:
                if (layer.threat.empty()) {
                    layer.threat = name;
                    layer.threatStatus = Classify(name) == Finding::Threat ? THREAT_SCANNER_STATUS_INFECTED
                                                                           : THREAT_SCANNER_STATUS_SUSPICIOUS;
                }
                break;
        }
    } catch (...) {
        session.failed_ = true;
    }
}

// The open layer a callback with this descriptor is about: the deepest one on it, else the deepest of all.
// Inner layers often share their container's descriptor, and in-memory layers have none (-1).
std::size_t ScanSession::LayerOf(int fd) const {
    if (fd >= 0)
        for (std::size_t i = layers_.size(); i-- > 0;)
            if (layers_[i].fd == fd) return i;
    return layers_.size() - 1;
}

void ScanSession::JudgeBroken(Layer& layer) {
    if (!layer.threat.empty() || layer.broken.empty()) return;
    if (layer.cut || layer.limitExceeded) return;
    layer.threat = layer.broken;
    layer.threatStatus = THREAT_SCANNER_STATUS_SUSPICIOUS;
}

void ScanSession::CloseDeepest() {
    Layer layer = std::move(layers_.back());
    layers_.pop_back();
    Layer& parent = layers_.back();
    if (layer.normalized) {
        // Findings in a normalised view belong to the object it was made from, and are judged with it.
        if (parent.threat.empty() && !layer.threat.empty()) {
            parent.threat = layer.threat;
            parent.threatStatus = layer.threatStatus;
        }
        if (parent.broken.empty()) parent.broken = layer.broken;
        parent.passwordProtected |= layer.passwordProtected;
        parent.limitExceeded |= layer.limitExceeded;
        parent.holdsThreat |= layer.holdsThreat;
        return;
    }
    JudgeBroken(layer);
    parent.holdsInnerObjects = true;
    if (layer.skipped || HiddenByOptions(layers_.size())) return;
    innerPasswordProtected_ |= layer.passwordProtected;
    if (!layer.threat.empty() || layer.holdsThreat) parent.holdsThreat = true;
    if (!layer.threat.empty() && firstInnerThreat_.empty()) {
        firstInnerThreat_ = layer.threat;
        firstInnerStatus_ = layer.threatStatus;
    }
    ReportInner(layer);
}

// ---- Reports ---------------------------------------------------------------------------------------------------

const ScanSession::Layer& ScanSession::DirectContainer() const {
    for (std::size_t i = layers_.size(); i-- > 1;)
        if (!layers_[i].normalized) return layers_[i];
    return layers_.front();
}

std::u16string ScanSession::ParentContainers() const {
    std::u16string chain = request_.reportedPath;
    for (std::size_t i = 1; i < layers_.size(); ++i) {
        if (layers_[i].normalized) continue;
        if (!chain.empty()) chain += THREAT_SCANNER_CONTAINER_SEPARATOR;
        chain += layers_[i].name;
    }
    return chain;
}

std::int32_t ScanSession::ArchiveFlags() const {
    std::int32_t flags = 0;
    for (const Layer& layer : layers_)
        if (!layer.normalized) flags |= ContainerKind(layer.type);
    return flags;
}

void ScanSession::ReportInner(const Layer& layer) {
    ObjectReport report;
    report.inner = true;
    if (!layer.threat.empty()) {
        report.status = layer.threatStatus;
        report.threat = layer.threat;
    } else if (layer.limitExceeded) {
        report.status = THREAT_SCANNER_STATUS_SCAN_FAILED;
    } else if (layer.passwordProtected) {
        report.status = THREAT_SCANNER_STATUS_PASSWORD_PROTECTED;
    }
    if (report.status == THREAT_SCANNER_STATUS_CLEAN &&
        !settings_.options.Flag(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS))
        return;
    if (layer.passwordProtected) AskForPassword(layer.name);

    report.objectType =
        IsMail(DirectContainer().type) ? THREAT_SCANNER_OBJECT_MIME_MESSAGE : THREAT_SCANNER_OBJECT_FILE;
    report.parentContainers = ParentContainers();
    report.innerObject = layer.name;
    report.objectFlags = THREAT_SCANNER_OBJECT_FLAG_INNER_OBJECT |
                         (layer.holdsInnerObjects ? THREAT_SCANNER_OBJECT_FLAG_CONTAINER : 0) |
                         (layer.passwordProtected ? THREAT_SCANNER_OBJECT_FLAG_ENCRYPTED : 0);
    report.archiveFlags = ArchiveFlags();
    report.scanFlags = (layer.threat.empty() && layer.holdsThreat ? THREAT_SCANNER_SCAN_FLAG_INNER_THREAT : 0) |
                       (layer.limitExceeded ? THREAT_SCANNER_SCAN_FLAG_LIMIT_EXCEEDED : 0);
    report.threatType = ThreatTypeOf(report.threat);
    report.threatName = FromUtf8(report.threat);
    report.depth = layer.depth;
    RunActions(std::move(report));
}

std::int32_t ScanSession::Report(const ObjectReport& report) {
    std::int32_t action = THREAT_SCANNER_ACTION_NONE;
    if (!settings_.scanCallback) return action;
    static const char16_t empty[] = u"";
    _ScanCbkParams params{};
    params.size = sizeof(params);
    params.objectType = report.inner ? report.objectType : request_.objectType;
    params.objectPath = request_.reportedPath.c_str();
    params.parentContainers = report.parentContainers.c_str();
    params.innerObject = report.innerObject.c_str();
    params.objectFlags = report.objectFlags;
    params.archiveFlags = report.archiveFlags;
    params.objectStatus = report.status;
    params.scanStatusFlags = report.scanFlags;
    params.threatType = report.threatType;
    params.pid = request_.pid;
    params.threatName = report.threatName.c_str();
    params.systemObjectParentContainers = empty;
    params.systemObjectInnerObject = empty;
    params.tempPath = empty;
    params.depthLevel = report.depth;
    if (!report.inner) scanFlags_ = report.scanFlags;
    try {
        settings_.scanCallback(&params, &action, settings_.scanContext);
    } catch (...) {
        // A C callback has no business throwing; whatever it did, nothing crosses back into libclamav.
        action = THREAT_SCANNER_ACTION_NONE;
    }
    return action;
}

void ScanSession::AskForPassword(const std::u16string& name) {
    if (!settings_.passwordCallback) return;
    std::array<char16_t, 256> buffer{};
    std::int32_t length = static_cast<std::int32_t>(buffer.size());
    try {
        settings_.passwordCallback(0, name.c_str(), buffer.data(), &length, settings_.passwordContext);
    } catch (...) {
    }
    // libclamav cannot open protected content, so the answer is never used; it does not stay in memory either.
    ::explicit_bzero(buffer.data(), sizeof(buffer));
}

// ---- Actions ---------------------------------------------------------------------------------------------------

void ScanSession::RunActions(ObjectReport report) {
    std::int32_t action = Report(report);
    std::set<std::int32_t> tried;
    for (;;) {
        if (action == THREAT_SCANNER_ACTION_ABORT) {
            RequestStop();
            return;
        }
        if (!IsDetection(report.status)) return;
        if (action == THREAT_SCANNER_ACTION_NONE || action == THREAT_SCANNER_ACTION_DEFAULT ||
            action == THREAT_SCANNER_ACTION_SKIP || action < THREAT_SCANNER_ACTION_DEFAULT ||
            action > THREAT_SCANNER_ACTION_SKIP || !tried.insert(action).second)
            return;
        const Outcome outcome = Perform(report, action);
        report.status = outcome.status;
        report.scanFlags |= outcome.flags;
        action = Report(report);
        if (outcome.final) {
            if (action == THREAT_SCANNER_ACTION_ABORT) RequestStop();
            return;
        }
    }
}

ScanSession::Outcome ScanSession::Perform(const ObjectReport& report, std::int32_t action) {
    const auto notPossible = [&](std::int32_t flag) { return Outcome{report.status, flag, false}; };
    switch (action) {
        case THREAT_SCANNER_ACTION_DISINFECT:
        case THREAT_SCANNER_ACTION_DISINFECT_ONLY:
        case THREAT_SCANNER_ACTION_RENAME:
            // libclamav detects but cannot repair, and renaming is not an action of this engine.
            return notPossible(THREAT_SCANNER_SCAN_FLAG_ACTION_NOT_AVAILABLE);
        case THREAT_SCANNER_ACTION_DELETE:
        case THREAT_SCANNER_ACTION_QUAR_MOVE:
        case THREAT_SCANNER_ACTION_QUAR_COPY:
            // An archive member or a mail part cannot be taken out of its container alone.
            if (report.inner) return notPossible(THREAT_SCANNER_SCAN_FLAG_INNER_OBJECT);
            return ActOnScannedFile(report, action);
        case THREAT_SCANNER_ACTION_QUAR_MOVE_ARCH:
            return ActOnScannedFile(report, THREAT_SCANNER_ACTION_QUAR_MOVE);
        case THREAT_SCANNER_ACTION_QUAR_COPY_ARCH:
            return ActOnScannedFile(report, THREAT_SCANNER_ACTION_QUAR_COPY);
        default:
            return notPossible(0);
    }
}

ScanSession::Outcome ScanSession::ActOnScannedFile(const ObjectReport& report, std::int32_t action) {
    const auto failed = [](std::int32_t flag) { return Outcome{THREAT_SCANNER_STATUS_SCAN_FAILED, flag, true}; };
    // A store that refused for want of room says why, so the user is told which room is gone.
    const auto storeFailed = [&](std::int32_t result) {
        std::int32_t flags = THREAT_SCANNER_SCAN_FLAG_ACTION_FAILED;
        if (result == QUAR_ERROR_QUOTA_REACHED) flags |= THREAT_SCANNER_SCAN_FLAG_QUARANTINE_FULL;
        if (result == QUAR_ERROR_NOT_ENOUGH_SPACE) flags |= THREAT_SCANNER_SCAN_FLAG_DISK_FULL;
        if (result == QUAR_ERROR_USERS_QUOTA_REACHED) flags |= THREAT_SCANNER_SCAN_FLAG_USERS_QUARANTINE_FULL;
        // The file is not as it was scanned (another entry at its name, or its owner grew it during the copy).
        if (result == QUAR_ERROR_NOT_FOUND) flags |= THREAT_SCANNER_SCAN_FLAG_OBJECT_CHANGED;
        // The user the scan acts for may not take it away.
        if (result == QUAR_ERROR_ACCESS_DENIED && FileSystemHelper::OpensAsUser::Active())
            flags |= THREAT_SCANNER_SCAN_FLAG_NOT_PERMITTED;
        return failed(flags);
    };
    // The file went with an earlier action, and everything in it with the file.
    if (disposition_ != THREAT_SCANNER_STATUS_CLEAN) return Outcome{disposition_, 0, true};
    if (request_.actionPath.empty()) return Outcome{report.status, THREAT_SCANNER_SCAN_FLAG_NO_FILE, false};
    const bool toQuarantine = action != THREAT_SCANNER_ACTION_DELETE;
    if (toQuarantine && !store_) return Outcome{report.status, THREAT_SCANNER_SCAN_FLAG_NO_QUARANTINE, false};
    HeldFile* file = File();
    if (!file) return failed(THREAT_SCANNER_SCAN_FLAG_OBJECT_CHANGED);

    switch (action) {
        case THREAT_SCANNER_ACTION_DELETE:
            switch (file->Remove(request_.actionPath)) {
                case HeldFile::Removal::Removed:
                    disposition_ = THREAT_SCANNER_STATUS_DELETED;
                    return Outcome{THREAT_SCANNER_STATUS_DELETED, 0, true};
                case HeldFile::Removal::Changed:
                    return failed(THREAT_SCANNER_SCAN_FLAG_OBJECT_CHANGED);
                case HeldFile::Removal::Failed:
                    return failed(THREAT_SCANNER_SCAN_FLAG_ACTION_FAILED);
                case HeldFile::Removal::NotPermitted:
                    return failed(THREAT_SCANNER_SCAN_FLAG_ACTION_FAILED | THREAT_SCANNER_SCAN_FLAG_NOT_PERMITTED);
            }
            break;
        case THREAT_SCANNER_ACTION_QUAR_MOVE: {
            if (!file->StillAt(request_.actionPath)) return failed(THREAT_SCANNER_SCAN_FLAG_OBJECT_CHANGED);
            const std::int32_t result = MoveToQuarantine(*file, report);
            if (result != 0) return storeFailed(result);
            disposition_ = THREAT_SCANNER_STATUS_MOVED;
            return Outcome{THREAT_SCANNER_STATUS_MOVED, 0, true};
        }
        case THREAT_SCANNER_ACTION_QUAR_COPY: {
            if (!copiedToQuarantine_) {
                const std::int32_t result =
                    store_->AddFileCopy(store_->context, file->Descriptor(), request_.originalPath.c_str(),
                                        report.threatName.c_str(), report.status);
                if (result != 0) return storeFailed(result);
                copiedToQuarantine_ = true;
            }
            return Outcome{report.status, THREAT_SCANNER_SCAN_FLAG_COPIED_TO_QUARANTINE, false};
        }
    }
    return failed(THREAT_SCANNER_SCAN_FLAG_ACTION_FAILED);
}

std::int32_t ScanSession::MoveToQuarantine(const HeldFile& file, const ObjectReport& report) {
    // The acting user's identity goes on into the store, which removes the entry with it: it is this library's
    // thread's alone.
    const std::optional<FileSystemHelper::UserAccess> user = FileSystemHelper::OpensAsUser::Access();
    if (!user)
        return store_->AddFileAt(store_->context, file.Folder(), file.Name().c_str(), file.Descriptor(),
                                 request_.originalPath.c_str(), report.threatName.c_str(), report.status);
    QuarCaller caller{};
    caller.size = sizeof(caller);
    caller.uid = user->uid;
    caller.gid = user->gid;
    caller.groupCount = static_cast<std::uint32_t>(user->groups.size());
    caller.groups = user->groups.data();
    return store_->AddFileAtAs(store_->context, file.Folder(), file.Name().c_str(), file.Descriptor(),
                               request_.originalPath.c_str(), report.threatName.c_str(), report.status, &caller);
}

HeldFile* ScanSession::File() {
    if (!file_ && adoptable_ >= 0 && !adoptionTried_) {
        adoptionTried_ = true;
        HeldFile adopted;
        if (HeldFile::Adopt(adoptable_, request_.actionPath, adopted)) file_.emplace(std::move(adopted));
    }
    return file_ ? &*file_ : nullptr;
}

// ---- The scan calls --------------------------------------------------------------------------------------------

std::size_t ScanSession::WithinSizeLimit(std::uint64_t size) {
    if (size <= CompiledEngine::MaxFileSize) return static_cast<std::size_t>(size);
    NoteLimit("MaxBytes");
    layers_.front().cut = true;
    return static_cast<std::size_t>(CompiledEngine::MaxFileSize);
}

bool ScanSession::ReadyToExtract() {
    if (engine_->PrepareTemporaryFolder()) return true;
    engineError_ = true;
    errorName_ = "TmpPath";
    return false;
}

std::int32_t ScanSession::ScanDescriptor(int descriptor, const std::string& name, const struct stat* known,
                                         const EngineDescriptor& engineDescriptor) {
    struct stat status {};
    if (known)
        status = *known;
    else if (::fstat(descriptor, &status) != 0)
        status.st_mode = 0;
    const bool regular = S_ISREG(status.st_mode);
    // libclamav would not look at a file over its size limit at all; its beginning is scanned.
    if (regular && static_cast<std::uint64_t>(status.st_size) > CompiledEngine::MaxFileSize)
        return ScanThroughReads(descriptor, static_cast<std::size_t>(status.st_size));
    if (regular && static_cast<std::uint64_t>(status.st_size) <= EngineLimits::InMemoryLimit) {
        const auto size = static_cast<std::size_t>(status.st_size);
        if (size == 0) return Finish(CL_CLEAN);  // nothing to match
        if (!ReadyToExtract()) return Finish(CL_ETMPDIR);
        return RunInWorker(Channel::Work::ReadWhole, descriptor, size, 0, name);
    }
    if (!ReadyToExtract()) return Finish(CL_ETMPDIR);
    const int engineReads = engineDescriptor ? engineDescriptor() : descriptor;
    return RunInWorker(Channel::Work::Descriptor, engineReads, 0, 0, name);
}

std::int32_t ScanSession::ScanMemory(const void* data, std::size_t size) {
    if (size == 0) return Finish(CL_CLEAN);  // nothing to match
    size = WithinSizeLimit(size);
    if (!ReadyToExtract()) return Finish(CL_ETMPDIR);
    if (size <= Channel::InlineLimit)
        return RunInWorker(Channel::Work::Inline, -1, size, 0, ToUtf8(request_.reportedPath), data);
    // Larger content goes to the worker as a memory file: one copy, and no message of that size.
    const UniqueFd content(::memfd_create("scan-content", MFD_CLOEXEC));
    if (!content.Valid()) return THREAT_SCANNER_NO_MEMORY;
    for (std::size_t written = 0; written < size;) {
        const ssize_t step = ::write(content.Get(), static_cast<const char*>(data) + written, size - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) return THREAT_SCANNER_NO_MEMORY;
        written += static_cast<std::size_t>(step);
    }
    return RunInWorker(Channel::Work::Memory, content.Get(), size, 0, ToUtf8(request_.reportedPath));
}

std::int32_t ScanSession::ScanThroughReads(int descriptor, std::size_t size) {
    if (size == 0) return Finish(CL_CLEAN);
    size = WithinSizeLimit(size);
    if (!ReadyToExtract()) return Finish(CL_ETMPDIR);
    // Without aging libclamav reads into a buffer of its own; aging bounds the memory of larger content.
    const int aging = size > EngineLimits::InMemoryLimit ? 1 : 0;
    return RunInWorker(Channel::Work::ThroughReads, descriptor, size, aging, ToUtf8(request_.reportedPath));
}

// One worker's exchange with the library over the objects it was handed, one after another (one object, or the files
// of a batch): what it sends comes through one inbox, and a worker lost in the middle is lost to every object it
// had not answered yet.
struct ScanSession::Conversation {
    explicit Conversation(EngineProcesses::Lease acquired)
        : worker(std::move(acquired)), generation(worker.Generation()) {}
    EngineProcesses::Lease worker;
    std::uint64_t generation;  // the worker's host, still known once the worker is given back or lost
    Channel::Inbox inbox;
    Channel::Message message;
    Channel::Writer answer{Channel::Kind::Answer};
    bool sent = false;
    bool lost = false;
    bool hostEnded = false;  // the worker was lost with its host: the engine judges nothing until one runs again
    const char* lostBecause = "ended in the middle of a scan";
    // When the scan was first seen stopped: the worker gives up at its next read or member, and is ended when it
    // has not within the stop bound.
    std::optional<std::chrono::steady_clock::time_point> stoppedAt;
    std::chrono::steady_clock::time_point lastHeard;
};

std::int32_t ScanSession::RunInWorker(Channel::Work work, int descriptor, std::size_t size, int aging,
                                      const std::string& name, const void* data) {
    Conversation conversation(engine_->Processes().Acquire());
    if (!conversation.worker)
        return NotJudgedByEngine("no scanning process could be had", true, engine_->Processes().Generation());
    const cl_scan_options options = ScanOptionsOf(settings_.options);
    Channel::Writer order(Channel::Kind::Scan);
    order.Number(static_cast<std::int64_t>(work)).Number(static_cast<std::int64_t>(size)).Number(aging);
    order.Number(options.general).Number(options.parse).Number(options.heuristic).Number(options.mail);
    order.Number(options.dev).Number(TeachesCache() ? 1 : 0).Text(name, PATH_MAX);
    order.Text(
        work == Channel::Work::Inline ? std::string_view(static_cast<const char*>(data), size) : std::string_view(),
        Channel::InlineLimit);
    conversation.worker.SetStop(Stopped());
    const int socket = conversation.worker.Socket();
    conversation.sent = descriptor >= 0 ? Channel::Send(socket, order, {descriptor}) : Channel::Send(socket, order);
    conversation.lastHeard = TimeHelper::Clock::System()->Steady();
    return Converse(conversation, 0, true);
}

bool ScanSession::JoinsBatch(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_size > 0 &&
           static_cast<std::uint64_t>(status.st_size) <= EngineLimits::BatchFileLimit;
}

void ScanSession::ScanBatch(ScanSession* const* sessions, const int* descriptors, const std::size_t* sizes,
                            std::size_t count, std::int32_t* results) {
    // As many files a message as their names leave room for.
    constexpr std::size_t Room = Channel::MaxMessage - 1024;
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first;
        std::size_t bytes = 0;
        while (end < count && end - first < Channel::MaxDescriptors &&
               (end == first || bytes + sessions[end]->request_.actionPath.size() + 64 <= Room)) {
            bytes += std::min<std::size_t>(sessions[end]->request_.actionPath.size(), PATH_MAX) + 64;
            ++end;
        }
        ScanBatchPart(sessions + first, descriptors + first, sizes + first, end - first, results + first);
        first = end;
    }
}

void ScanSession::ScanBatchPart(ScanSession* const* sessions, const int* descriptors, const std::size_t* sizes,
                                std::size_t count, std::int32_t* results) {
    ScanSession& first = *sessions[0];
    // The extraction folder is looked at once for the batch, and stands for all of it.
    if (!first.ReadyToExtract()) {
        for (std::size_t i = 0; i < count; ++i) {
            sessions[i]->engineError_ = true;
            sessions[i]->errorName_ = "TmpPath";
            results[i] = sessions[i]->Finish(CL_ETMPDIR);
        }
        return;
    }
    Conversation conversation(first.engine_->Processes().Acquire());
    if (!conversation.worker) {
        for (std::size_t i = 0; i < count; ++i)
            results[i] = sessions[i]->NotJudgedByEngine("no scanning process could be had", true,
                                                        first.engine_->Processes().Generation());
        return;
    }
    // The files of one call share the instance's options.
    const cl_scan_options options = ScanOptionsOf(first.settings_.options);
    thread_local Channel::Writer order(Channel::Kind::ScanBatch);
    order.Restart(Channel::Kind::ScanBatch);
    order.Number(options.general).Number(options.parse).Number(options.heuristic).Number(options.mail);
    order.Number(options.dev).Number(static_cast<std::int64_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        order.Number(static_cast<std::int64_t>(sizes[i]))
            .Number(sessions[i]->TeachesCache() ? 1 : 0)
            .Text(sessions[i]->request_.actionPath, PATH_MAX);
    conversation.worker.SetStop(first.Stopped());
    conversation.sent = Channel::Send(conversation.worker.Socket(), order, descriptors, count);
    conversation.lastHeard = TimeHelper::Clock::System()->Steady();
    for (std::size_t i = 0; i < count; ++i)
        results[i] = sessions[i]->Converse(conversation, static_cast<std::int64_t>(i), i + 1 == count);
}

std::int32_t ScanSession::Converse(Conversation& conversation, std::int64_t index, bool last) {
    if (conversation.lost) return WorkerLost(conversation);
    const CurrentSession current(this);
    EngineProcesses::Lease& worker = conversation.worker;
    const int socket = worker.Socket();
    const auto bound = engine_->Processes().AnswerBound();
    const auto stopBound = engine_->Processes().StopBound();
    const auto stopOverdue = [&conversation, stopBound, this] {
        if (!Stopped()) return false;
        const auto now = TimeHelper::Clock::System()->Steady();
        if (!conversation.stoppedAt) conversation.stoppedAt = now;
        return now - *conversation.stoppedAt > stopBound;
    };
    // A stop request reaches the worker through its stop page within one receive timeout of its socket.
    Channel::Message& message = conversation.message;
    while (conversation.sent) {
        const Channel::Receiving received = conversation.inbox.Next(socket, message);
        if (received == Channel::Receiving::TimedOut) {
            worker.SetStop(Stopped());
            if (stopOverdue()) {
                conversation.lostBecause = "went on after its scan was stopped and was ended";
                break;
            }
            if (TimeHelper::Clock::System()->Steady() - conversation.lastHeard > bound) {
                conversation.lostBecause = "stopped answering and was ended";
                break;
            }
            continue;
        }
        if (received == Channel::Receiving::Failed)
            conversation.lostBecause = "sent what was not asked for and was ended";
        if (received != Channel::Receiving::Received) break;
        conversation.lastHeard = TimeHelper::Clock::System()->Steady();
        Channel::Reader reader(message.bytes);
        cl_error_t answer = CL_CLEAN;
        bool answered = false;
        bool known = true;
        switch (reader.MessageKind()) {
            case Channel::Kind::Inspect: {
                const auto fd = static_cast<int>(reader.Number());
                const std::string type = reader.Text();
                const std::string inner = reader.Text();
                const auto innerSize = static_cast<std::size_t>(reader.Number());
                const auto level = static_cast<std::uint32_t>(reader.Number());
                const auto attributes = static_cast<std::uint32_t>(reader.Number());
                if (!reader.Ok()) break;
                answer = OnFileInspection(fd, type.c_str(), nullptr, 0, inner.c_str(), innerSize, nullptr, level,
                                          attributes, this);
                answered = level > 0;
                break;
            }
            case Channel::Kind::PostScan: {
                // The worker answered it from the same facts (ScanHost's OnPostScan); what it closes and reports
                // runs here before anything that waits for an answer.
                const auto fd = static_cast<int>(reader.Number());
                if (reader.Ok()) OnPostScan(fd, CL_CLEAN, nullptr, this);
                break;
            }
            case Channel::Kind::Found: {
                const auto fd = static_cast<int>(reader.Number());
                const std::string threat = reader.Text();
                if (reader.Ok()) OnThreatFound(fd, threat.c_str(), this);
                break;
            }
            case Channel::Kind::Log: {
                const auto severity = static_cast<cl_msg>(reader.Number());
                const std::string text = reader.Text();
                if (reader.Ok()) OnLibraryMessage(severity, nullptr, text.c_str(), nullptr);
                break;
            }
            case Channel::Kind::Done: {
                const auto result = static_cast<cl_error_t>(reader.Number());
                const bool unmapped = reader.Number() != 0;
                // The answer of another object than this one's is not what was asked for.
                if (reader.Number() != index) known = false;
                if (!reader.Ok() || !known) break;
                if (last) worker.Release();  // idle again before the last reports are made
                engine_->Processes().NoteJudged();
                if (unmapped) return THREAT_SCANNER_NO_MEMORY;
                return Finish(result);
            }
            default:
                known = false;
        }
        if (!known || !reader.Ok()) {
            conversation.lostBecause = "sent what was not asked for and was ended";
            break;
        }
        worker.SetStop(Stopped());
        if (stopOverdue()) {
            conversation.lostBecause = "went on after its scan was stopped and was ended";
            break;
        }
        if (answered &&
            !Channel::Send(socket, conversation.answer.Restart(Channel::Kind::Answer).Number(answer)))
            break;
    }
    const pid_t pid = worker.Pid();
    conversation.lost = true;
    conversation.hostEnded = worker.Lose();
    if (conversation.hostEnded) return WorkerLost(conversation);
    // Ending a worker that went on after its stop is the stop working, not a fault of the engine.
    EngineLog::Get().Write(conversation.stoppedAt && Stopped() ? EngineLog::Warning : EngineLog::Error,
                           std::string("a scanning process ") + conversation.lostBecause +
                               ". pid=" + std::to_string(pid) + ". path=" + ToUtf8(request_.reportedPath));
    return WorkerLost(conversation);
}

std::int32_t ScanSession::WorkerLost(const Conversation& conversation) {
    if (conversation.hostEnded)
        return NotJudgedByEngine("its scanning process ended with the engine host", true, conversation.generation);
    return NotJudgedByEngine("WorkerLost", false, conversation.generation);
}

std::int32_t ScanSession::NotJudgedByEngine(const std::string& why, bool engineStopped, std::uint64_t generation) {
    engineError_ = true;
    engineFailed_ = true;
    engineStopped_ = engineStopped;
    errorName_ = engineStopped ? "EngineStopped" : why;
    if (engineStopped && engine_->Processes().NoteNotJudged(generation)) {
        const std::string failure = engine_->Processes().Failure();
        EngineLog::Get().Write(
            EngineLog::Error,
            "the engine could not judge an object: " + why + (failure.empty() ? std::string() : "; " + failure) +
                ". The next ones are counted until it judges again. path=" + ToUtf8(request_.reportedPath));
    }
    return Finish(CL_EREAD);
}

std::int32_t ScanSession::ReportNotScanned(std::int32_t scanFlags) {
    ObjectReport report;
    report.status = THREAT_SCANNER_STATUS_SCAN_FAILED;
    report.scanFlags = scanFlags;
    status_ = report.status;
    threatName_.clear();
    RunActions(std::move(report));
    return THREAT_SCANNER_SUCCESS;
}

std::int32_t ScanSession::Finish(cl_error_t scanResult) {
    while (layers_.size() > 1) CloseDeepest();
    if (failed_) return THREAT_SCANNER_FAILED;
    Layer& root = layers_.front();
    JudgeBroken(root);
    ObjectReport report;
    if (!root.threat.empty()) {
        report.status = root.threatStatus;
        report.threat = root.threat;
    } else if (!firstInnerThreat_.empty()) {
        report.status = firstInnerStatus_;
        report.threat = firstInnerThreat_;
        report.scanFlags |= THREAT_SCANNER_SCAN_FLAG_INNER_THREAT;
    } else if (instance_.stopRequested.load()) {
        // Stopped before anything was found: there is no verdict to give.
        return THREAT_SCANNER_STOPPED;
    } else if (scanResult == CL_EMEM) {
        return THREAT_SCANNER_NO_MEMORY;
    } else {
        // Whatever was not looked at in full is never clean.
        if (scanResult == CL_ETIMEOUT) NoteLimit("MaxScanTime");
        if (scanResult == CL_EMAXREC) NoteLimit("MaxLevels");
        if (scanResult == CL_EMAXSIZE) NoteLimit("MaxBytes");
        if (scanResult == CL_EMAXFILES) NoteLimit("MaxFiles");
        const bool limited = limitExceeded_ || root.limitExceeded;
        const bool failedResult = scanResult != CL_CLEAN && scanResult != CL_VIRUS && scanResult != CL_BREAK &&
                                  scanResult != CL_ETIMEOUT && scanResult != CL_EMAXREC && scanResult != CL_EMAXSIZE &&
                                  scanResult != CL_EMAXFILES;
        if (engineError_ || failedResult) {
            report.status = THREAT_SCANNER_STATUS_SCAN_FAILED;
            if (!engineFailed_) report.scanFlags |= THREAT_SCANNER_SCAN_FLAG_READ_FAILED;
        } else if (limited) {
            report.status = THREAT_SCANNER_STATUS_SCAN_FAILED;
        } else if (root.passwordProtected || innerPasswordProtected_) {
            report.status = THREAT_SCANNER_STATUS_PASSWORD_PROTECTED;
        }
    }
    if (limitExceeded_ || root.limitExceeded)
        report.scanFlags |= THREAT_SCANNER_SCAN_FLAG_LIMIT_EXCEEDED | LimitFlag(limitName_);
    if (archiveNotOpened_) report.scanFlags |= THREAT_SCANNER_SCAN_FLAG_ARCHIVE_NOT_OPENED;
    if (engineFailed_)
        report.scanFlags |=
            THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED | (engineStopped_ ? THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED : 0);
    // An object the stopped engine could not judge was logged, or counted, where it was found.
    if (limitExceeded_ || root.limitExceeded || (engineError_ && !engineStopped_))
        EngineLog::Get().Write(EngineLog::Warning, "not fully scanned: " +
                                                       (!limitName_.empty()   ? limitName_
                                                        : !errorName_.empty() ? errorName_
                                                                              : "Failed") +
                                                       ". path=" + ToUtf8(request_.reportedPath));
    report.objectFlags = (root.holdsInnerObjects ? THREAT_SCANNER_OBJECT_FLAG_CONTAINER : 0) |
                         (root.passwordProtected ? THREAT_SCANNER_OBJECT_FLAG_ENCRYPTED : 0);
    report.threatType = ThreatTypeOf(report.threat);
    report.threatName = FromUtf8(report.threat);

    // The call's outputs are the verdict on the object; what an action made of it travels in the records.
    status_ = report.status;
    threatType_ = report.threatType;
    threatName_ = report.threatName;

    // Only the object that is itself protected is asked for; one that merely holds such an object was asked for
    // by its name already.
    if (report.status == THREAT_SCANNER_STATUS_PASSWORD_PROTECTED && root.passwordProtected)
        AskForPassword(request_.reportedPath);
    if (disposition_ != THREAT_SCANNER_STATUS_CLEAN) {
        // An inner object's action already took the file: the object is reported with what became of it.
        report.status = disposition_;
        if (Report(report) == THREAT_SCANNER_ACTION_ABORT) RequestStop();
    } else {
        RunActions(std::move(report));
    }
    return THREAT_SCANNER_SUCCESS;
}

}  // namespace ScanEngine
