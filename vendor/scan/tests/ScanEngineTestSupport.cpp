/*
 * Loads the scan engine library at run time and gives the tests a fixture that drives it through
 * its C entry points. Set-up writes two definition folders, starts the engine on the first and
 * creates a default instance; tear-down undoes this in reverse. Scans pass through small wrappers
 * that copy the verdict, while the engine's callbacks fill recorders that the tests read
 * afterwards. The context pointer given at registration leads each static callback back to its
 * recorder, so a recorder must outlive its use by the engine.
 */
#include "ScanEngineTestSupport.h"

#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>


#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>

namespace ScanEngineTests {

namespace {

using CorvaneTestSupport::Hex;

void WriteSignatures(const boost::filesystem::path& folder, const std::string& name, const std::string& lines) {
    CorvaneTestSupport::WriteFile(folder / name, lines);
}

// Function is deduced from the field passed in, so the cast takes whatever signature that field
// declares. dlsym knows nothing of types, so the field must match the exported function. A missing
// name throws here instead of leaving a null pointer to be called later.
template <class Function>
void Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function) throw std::runtime_error(std::string("missing entry point ") + name);
}

}  // namespace

// The library is loaded on the first call and shared by later ones; initialisation of a local
// static is thread-safe. If it throws, the next call tries again. The handle is never closed,
// which keeps the bound pointers valid until the process ends.
const EntryPoints& Engine() {
    static const EntryPoints entryPoints = [] {
        void* library = ::dlopen(SCAN_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(std::string("cannot load the scan engine: ") + ::dlerror());
        EntryPoints bound{};
        Bind(library, "ThreatScanner_InitializeEx", bound.InitializeEx);
        Bind(library, "ThreatScanner_GetSmartDBFunctions", bound.GetSmartDBFunctions);
        Bind(library, "ThreatScanner_EnableGZfltIntegration", bound.EnableGZfltIntegration);
        Bind(library, "ThreatScanner_DisableGZfltIntegration", bound.DisableGZfltIntegration);
        Bind(library, "ThreatScanner_Uninitialize", bound.Uninitialize);
        Bind(library, "ThreatScanner_CreateInstance", bound.CreateInstance);
        Bind(library, "ThreatScanner_DestroyInstance", bound.DestroyInstance);
        Bind(library, "ThreatScanner_SetIntOption", bound.SetIntOption);
        Bind(library, "ThreatScanner_SetStringOption", bound.SetStringOption);
        Bind(library, "ThreatScanner_GetOption", bound.GetOption);
        Bind(library, "ThreatScanner_SetScanCallback2", bound.SetScanCallback2);
        Bind(library, "ThreatScanner_SetPasswordCallback", bound.SetPasswordCallback);
        Bind(library, "ThreatScanner_ScanObject", bound.ScanObject);
        Bind(library, "ThreatScanner_ScanObjectByHandle", bound.ScanObjectByHandle);
        Bind(library, "ThreatScanner_ScanBuffer", bound.ScanBuffer);
        Bind(library, "ThreatScanner_ScanMappedMemory", bound.ScanMappedMemory);
        Bind(library, "ThreatScanner_GetDatabaseInformation", bound.GetDatabaseInformation);
        Bind(library, "ThreatScanner_GetKeys", bound.GetKeys);
        Bind(library, "ThreatScanner_SetLogCallback", bound.SetLogCallback);
        Bind(library, "ThreatScanner_SetStateCallback", bound.SetStateCallback);
        return bound;
    }();
    return entryPoints;
}

// The expected names end in .UNOFFICIAL, although the .ndb lines written below name their threats
// without it.
const char16_t* const EicarThreat = u"Corvane.Test.Eicar.UNOFFICIAL";
const char16_t* const FirstFolderThreat = u"Corvane.Test.FirstFolder.UNOFFICIAL";
const char16_t* const SecondFolderThreat = u"Corvane.Test.SecondFolder.UNOFFICIAL";

// The marker sits in the middle of the text, which the signatures allow because their offset field
// is an asterisk, meaning any position.
std::string FirstFolderMarker() { return "some text, then CORVANE-FIRST-FOLDER-MARKER, then more text\n"; }
std::string SecondFolderMarker() { return "some text, then CORVANE-SECOND-FOLDER-MARKER, then more text\n"; }

void WriteFirstDefinitions(const boost::filesystem::path& folder) {
    WriteSignatures(folder, "corvane-test.hdb", CorvaneTestSupport::EicarHashSignature());
    WriteSignatures(folder, "corvane-test.ndb",
                    "Corvane.Test.FirstFolder:0:*:" + Hex("CORVANE-FIRST-FOLDER-MARKER") + "\n");
}

// There is no Eicar signature here, so the Eicar sample counts as clean under this folder and the
// two folders can be told apart by their verdicts.
void WriteSecondDefinitions(const boost::filesystem::path& folder) {
    WriteSignatures(folder, "corvane-test.ndb",
                    "Corvane.Test.SecondFolder:0:*:" + Hex("CORVANE-SECOND-FOLDER-MARKER") + "\n");
}

// Builds the UTF-16 that the engine's interface takes. A code point from 0x10000 up does not fit
// one unit and becomes a surrogate pair: for 0x1F600 the remainder is 0xF600, its upper bits 0x3D
// give 0xD83D and its lower ten bits 0x200 give 0xDE00.
std::u16string Text(const std::string& bytes) {
    std::u16string text;
    for (wchar_t c : StringHelper::ToWide(bytes)) {
        const auto code = static_cast<char32_t>(c);
        if (code < 0x10000) {
            text += static_cast<char16_t>(code);
        } else {
            text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return text;
}

std::u16string Text(const boost::filesystem::path& path) { return Text(path.string()); }

// Makes a record readable in test output. Each UTF-16 unit outside ASCII prints as a question
// mark, so a surrogate pair shows as two. The pid and the threat type are not printed.
std::ostream& operator<<(std::ostream& out, const Record& record) {
    const auto narrow = [](const std::u16string& text) {
        std::string bytes;
        for (char16_t c : text) bytes += c < 0x80 ? static_cast<char>(c) : '?';
        return bytes;
    };
    return out << "{type " << record.objectType << ", path " << narrow(record.objectPath) << ", parents "
               << narrow(record.parentContainers) << ", inner " << narrow(record.innerObject) << ", status "
               << record.objectStatus << ", threat " << narrow(record.threatName) << ", depth " << record.depthLevel
               << ", object flags " << record.objectFlags << ", archive flags " << record.archiveFlags
               << ", scan flags " << record.scanStatusFlags << "}";
}

// Copies the strings so that the record does not depend on the engine's memory after the call; a
// null pointer becomes an empty string. The record is stored before the answer is asked for, so an
// answer function already finds it in records. Without an answer function, action keeps the value
// the engine put there. No lock is taken, so read records once the scan has returned.
void Recorder::Callback(_ScanCbkParams* params, std::int32_t* action, void* context) {
    auto& recorder = *static_cast<Recorder*>(context);
    const auto copy = [](const char16_t* text) { return text ? std::u16string(text) : std::u16string(); };
    Record record;
    record.objectType = params->objectType;
    record.objectPath = copy(params->objectPath);
    record.parentContainers = copy(params->parentContainers);
    record.innerObject = copy(params->innerObject);
    record.objectFlags = params->objectFlags;
    record.archiveFlags = params->archiveFlags;
    record.objectStatus = params->objectStatus;
    record.scanStatusFlags = params->scanStatusFlags;
    record.threatType = params->threatType;
    record.pid = params->pid;
    record.threatName = copy(params->threatName);
    record.depthLevel = params->depthLevel;
    recorder.records.push_back(record);
    if (recorder.answer) *action = recorder.answer(record);
}

void ScanEngineTest::SetUp() {
    firstDefinitions_ = folder_.Path() / "definitions" / "loc1";
    secondDefinitions_ = folder_.Path() / "definitions" / "loc2";
    WriteFirstDefinitions(firstDefinitions_);
    WriteSecondDefinitions(secondDefinitions_);
    // Registered before the start so that messages logged while the engine loads are captured too.
    // If an assertion here fails, the test body is skipped but TearDown still runs, with no
    // instances to destroy.
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetLogCallback(&LogRecorder::Callback, &log_));
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_));
    instance_ = NewInstance(recorder_);
}

// Instances go before the engine that serves them. The log callback is removed last, so messages
// from the shutdown still reach log_, which is a member and therefore still alive.
void ScanEngineTest::TearDown() {
    for (CThreatScannerStruct* instance : instances_)
        EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().DestroyInstance(instance));
    Engine().SetStateCallback(nullptr, nullptr);
    Engine().Uninitialize();
    Engine().SetLogCallback(nullptr, nullptr);
}

std::int32_t ScanEngineTest::Start(const boost::filesystem::path& definitions, QuarantineStoreHandle* store,
                                   const boost::filesystem::path& temporaryRoot) {
    // Held in a local because params stores only a pointer into it, which must stay valid until
    // InitializeEx returns. An empty path is passed as null and not as an empty string.
    const std::u16string root = Text(temporaryRoot);
    _InitializeParams params{};
    params.size = sizeof(params);
    params.quarantineHandle = store;
    params.temporaryFolder = temporaryRoot.empty() ? nullptr : root.c_str();
    return Engine().InitializeEx(Text(definitions).c_str(), u"", u"", &params);
}

// The text is narrowed before the lock is taken, which keeps the locked part short; a null reason
// gives an empty text. Any state other than THREAT_SCANNER_ENGINE_RUNNING is recorded as false.
void StateRecorder::Callback(std::int32_t state, const char16_t* reason, void* context) {
    auto& recorder = *static_cast<StateRecorder*>(context);
    std::string text;
    for (const char16_t* c = reason; c && *c; ++c) text += *c < 0x80 ? static_cast<char>(*c) : '?';
    std::lock_guard<std::mutex> lock(recorder.mutex_);
    recorder.states_.push_back(State{state == THREAT_SCANNER_ENGINE_RUNNING, text});
}

// Returns a copy made under the lock, so the caller can walk it while further states arrive.
std::vector<StateRecorder::State> StateRecorder::All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_;
}

StateRecorder::State StateRecorder::Last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Calling back() on an empty vector is undefined, so a default State stands for nothing
    // recorded yet.
    return states_.empty() ? State() : states_.back();
}

void LogRecorder::Callback(std::uint32_t level, const char16_t* message, void* context) {
    auto& recorder = *static_cast<LogRecorder*>(context);
    std::string text;
    for (const char16_t* c = message; c && *c; ++c) text += *c < 0x80 ? static_cast<char>(*c) : '?';
    std::lock_guard<std::mutex> lock(recorder.mutex_);
    recorder.lines_.emplace_back(level, text);
}

// The level is a minimum: asking for 2 also finds a line logged at 3. Search for ASCII text only,
// as other characters were stored as question marks.
bool LogRecorder::Holds(std::uint32_t level, const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [lineLevel, line] : lines_)
        if (lineLevel >= level && line.find(text) != std::string::npos) return true;
    return false;
}

std::string LogRecorder::All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const auto& [level, line] : lines_) all += std::to_string(level) + " " + line + "\n";
    return all;
}

// The fixture owns the instance and TearDown destroys it, so a test must not destroy it itself.
// The engine gets the recorder's address, so the recorder has to stay alive for every scan made on
// this instance.
CThreatScannerStruct* ScanEngineTest::NewInstance(Recorder& recorder) {
    CThreatScannerStruct* instance = nullptr;
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().CreateInstance(&instance));
    EXPECT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetScanCallback2(instance, &Recorder::Callback, &recorder));
    instances_.push_back(instance);
    return instance;
}

// Without an instance the scan runs on the default one from SetUp. The threat name is copied into
// the result, and it stays empty if the engine leaves the pointer null.
ScanResult ScanEngineTest::Scan(const boost::filesystem::path& path, CThreatScannerStruct* instance) {
    ScanResult scan;
    const char16_t* threatName = nullptr;
    const std::u16string text = Text(path);
    scan.result = Engine().ScanObject(instance ? instance : instance_, THREAT_SCANNER_OBJECT_FILE, text.c_str(), 0,
                                      &scan.status, &scan.threatType, &threatName, 4242, text.c_str());
    if (threatName) scan.threatName = threatName;
    return scan;
}

// Scans memory instead of a file. The length is passed as 32 bits, so the content must be smaller
// than 4 GiB. The scanned count is received but not handed on.
ScanResult ScanEngineTest::ScanBytes(const std::string& bytes, CThreatScannerStruct* instance) {
    ScanResult scan;
    const char16_t* threatName = nullptr;
    std::uint32_t scanned = 0;
    scan.result = Engine().ScanBuffer(instance ? instance : instance_, bytes.data(), THREAT_SCANNER_OBJECT_STREAM,
                                      static_cast<std::uint32_t>(bytes.size()), &scanned, 0, &scan.status,
                                      &scan.threatType, &threatName);
    if (threatName) scan.threatName = threatName;
    return scan;
}

// A failed assertion returns only from this helper; the calling test is marked as failed but
// carries on.
void ScanEngineTest::SetOption(std::int32_t option, std::int32_t value, CThreatScannerStruct* instance) {
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().SetIntOption(instance ? instance : instance_, option, value));
}

// Samples get a folder of their own, apart from the definitions, so the engine is never started on
// a folder that contains them.
boost::filesystem::path ScanEngineTest::Write(const std::string& name, const std::string& content) {
    const boost::filesystem::path path = folder_.Path() / "samples" / name;
    CorvaneTestSupport::WriteFile(path, content);
    return path;
}

}  // namespace ScanEngineTests
