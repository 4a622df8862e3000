/*
 * Drives the scanner library from tests: it loads the library once, binds its functions by name,
 * and wraps them in a fixture that starts scans, waits for them and collects their results. Hider
 * supplies the hooks that filter the ordinary views; its mutex guards the hidden sets and the
 * gate, which the test thread and the scan thread share. A test fills the Hider, installs it with
 * UseHider, scans, and then walks the lists. Texts cross the interface as UTF-16 with sizes in
 * bytes, so paths are converted on the way in and results are read from sized buffers.
 */
#include "RootkitTestSupport.h"

#include "CorvaneTestSupport/Wait.h"
#include "StringHelper/StringHelper.h"

#include <dlfcn.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace RootkitScannerTests {

namespace {

// The pointer type is deduced from the field being bound, so each entry point gets the signature
// its field declares. A name that is not exported throws here rather than leaving a null pointer
// to crash a later call.
template <class Function>
void Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function) throw std::runtime_error(std::string("missing entry point ") + name);
}

// A walk that goes on longer than this has lost its end.
constexpr int MostCalls = 10000;

// Ends at the first zero unit or at the buffer's end, whichever comes first, so a text left
// without its terminator is still read within bounds.
std::u16string TextOf(const std::vector<char16_t>& buffer) {
    std::u16string text;
    for (char16_t unit : buffer) {
        if (unit == u'\0') break;
        text += unit;
    }
    return text;
}

// The size is in bytes and counts the terminator: "/a" has size 6 and gets 3 units plus one spare.
// The 0xFFFF fill makes a missing terminator visible, since TextOf would then return the filler as
// part of the text and a comparison would fail. The expectations do not stop the caller, so a
// negative size is taken as zero and still yields one unit.
std::vector<char16_t> Buffer(std::int32_t size) {
    EXPECT_GE(size, 2);
    EXPECT_LE(size, 1024 * 1024);
    return std::vector<char16_t>(static_cast<std::size_t>(size > 0 ? size : 0) / sizeof(char16_t) + 1, u'\xffff');
}

}  // namespace

// The static is filled on the first call and kept for the whole run. The library is never closed,
// so the bound pointers stay valid. If loading or binding throws, the static stays unset and the
// next call tries again.
const EntryPoints& Scanner() {
    static const EntryPoints entryPoints = [] {
        void* library = ::dlopen(ROOTKIT_SCANNER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(std::string("cannot load the rootkit scanner: ") + ::dlerror());
        EntryPoints bound{};
        Bind(library, "rkAPI_InitAPI", bound.InitAPI);
        Bind(library, "rkAPI_UninitAPI", bound.UninitAPI);
        Bind(library, "rkAPI_InitScanEngines", bound.InitScanEngines);
        Bind(library, "rkAPI_UninitScanEngines", bound.UninitScanEngines);
        Bind(library, "rkAPI_SetScanOptions", bound.SetScanOptions);
        Bind(library, "rkAPI_AddFileScanPath", bound.AddFileScanPath);
        Bind(library, "rkAPI_StartScan", bound.StartScan);
        Bind(library, "rkAPI_IsScanFinished", bound.IsScanFinished);
        Bind(library, "rkAPI_GetFileScanStatus", bound.GetFileScanStatus);
        Bind(library, "rkAPI_GetProcessScanStatus", bound.GetProcessScanStatus);
        Bind(library, "rkAPI_GetStatistics", bound.GetStatistics);
        Bind(library, "rkAPI_StopScan", bound.StopScan);
        Bind(library, "rkAPI_PauseScan", bound.PauseScan);
        Bind(library, "rkAPI_GetHandleToHiddenFileList", bound.GetHandleToHiddenFileList);
        Bind(library, "rkAPI_GetNextHiddenFile", bound.GetNextHiddenFile);
        Bind(library, "rkAPI_GetHandleToHiddenProcessList", bound.GetHandleToHiddenProcessList);
        Bind(library, "rkAPI_GetNextHiddenProcess", bound.GetNextHiddenProcess);
        Bind(library, "rkAPI_SetViewsForTesting", bound.SetViewsForTesting);
        return bound;
    }();
    return entryPoints;
}

std::u16string Text(const std::string& bytes) {
    std::u16string text;
    for (const wchar_t character : StringHelper::ToWide(bytes)) {
        const auto code = static_cast<char32_t>(character);
        if (code < 0x10000) {
            text += static_cast<char16_t>(code);
        } else {
            // Code points from 0x10000 up become a surrogate pair: for 0x1F600 the remainder is
            // 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give
            // 0xDE00.
            text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return text;
}

std::u16string Text(const boost::filesystem::path& path) { return Text(path.string()); }

// ---- Hider --------------------------------------------------------------------------------------------------

void Hider::HideProcess(std::uint32_t pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    processes_.insert(pid);
}

// Stored as a pair of folder and name, which the hook compares as exact strings: "/t/a/x" becomes
// "/t/a" and "x". The folder must therefore be spelled as the scanner passes it.
void Hider::HideEntry(const boost::filesystem::path& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.emplace(path.parent_path().string(), path.filename().string());
}

// Takes effect at the next call of the process hook, so close the gate before starting the scan
// that is to be held.
void Hider::CloseGate() {
    std::lock_guard<std::mutex> lock(mutex_);
    gateClosed_ = true;
}

void Hider::WaitAtGate() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers a scan thread that arrived before this call. The wait can succeed
    // only when the hooks are installed and the scan lists processes; otherwise it fails after 60
    // seconds. The assertion returns from this method only, not from the test.
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(60), [&] { return waiting_; }))
        << "the scan never reached the process listing";
}

void Hider::OpenGate() {
    std::lock_guard<std::mutex> lock(mutex_);
    gateClosed_ = false;
    changed_.notify_all();
}

RKAPI_VIEWS_FOR_TESTING Hider::Views() {
    RKAPI_VIEWS_FOR_TESTING views{};
    views.size = sizeof(views);
    // The hooks get back a plain pointer to this object, so it must outlive every scan that uses
    // them.
    views.context = this;
    views.hideProcess = &HideProcessHook;
    views.hideFolderEntry = &HideEntryHook;
    return views;
}

std::int32_t Hider::HideProcessHook(void* context, std::uint32_t pid) {
    auto& self = *static_cast<Hider*>(context);
    std::unique_lock<std::mutex> lock(self.mutex_);
    if (self.gateClosed_) {
        self.waiting_ = true;
        self.changed_.notify_all();
        // The wait releases the mutex, so the test thread can hide more entries or open the gate
        // meanwhile. The lookup below comes after it and sees what was added while the scan was
        // held.
        self.changed_.wait(lock, [&] { return !self.gateClosed_; });
        self.waiting_ = false;
    }
    return self.processes_.count(pid) != 0 ? 1 : 0;
}

std::int32_t Hider::HideEntryHook(void* context, const char* folder, const char* name) {
    auto& self = *static_cast<Hider*>(context);
    std::lock_guard<std::mutex> lock(self.mutex_);
    return self.entries_.count({folder, name}) != 0 ? 1 : 0;
}

// ---- Fixture ------------------------------------------------------------------------------------------------

void RootkitScannerTest::SetUp() {
    ASSERT_EQ(Scanner().InitAPI(), RKAPI_READY);
    context_ = Scanner().InitScanEngines();
    ASSERT_NE(context_, nullptr);
}

void RootkitScannerTest::TearDown() {
    // A failed test can leave the gate closed with the scan thread behind it, so it is opened
    // before the context is freed. The hooks are taken out before the library is ended, so the
    // next test starts with unfiltered views.
    hider_.OpenGate();
    Scanner().UninitScanEngines(context_);
    Scanner().SetViewsForTesting(nullptr);
    Scanner().UninitAPI();
}

void RootkitScannerTest::UseHider() {
    const RKAPI_VIEWS_FOR_TESTING views = hider_.Views();
    ASSERT_EQ(Scanner().SetViewsForTesting(&views), RKAPI_SUCCESS);
}

// Stops at the first call that is refused and returns its code, so a test sees the scanner's own
// answer; the scan starts only when the options and every path were accepted.
std::int32_t RootkitScannerTest::Start(std::uint32_t options, const std::vector<boost::filesystem::path>& paths) {
    const std::int32_t set = Scanner().SetScanOptions(context_, options);
    if (set != RKAPI_SUCCESS) return set;
    for (const boost::filesystem::path& path : paths) {
        const std::int32_t added = Scanner().AddFileScanPath(context_, Text(path).c_str());
        if (added != RKAPI_SUCCESS) return added;
    }
    return Scanner().StartScan(context_);
}

// Polled, not spun: a waiter that yields in a loop takes a whole processor from the scan it waits for, which on a
// loaded machine is what made the scans slow.
void RootkitScannerTest::WaitUntilFinished() {
    ASSERT_TRUE(CorvaneTestSupport::PollUntil([&] { return Scanner().IsScanFinished(context_) != 0; },
                                              std::chrono::seconds(100)))
        << "the scan does not end";
}

void RootkitScannerTest::Scan(std::uint32_t options, const std::vector<boost::filesystem::path>& paths) {
    ASSERT_EQ(Start(options, paths), RKAPI_SUCCESS);
    WaitUntilFinished();
}

std::vector<std::pair<std::u16string, std::u16string>> RootkitScannerTest::HiddenFiles() {
    std::vector<std::pair<std::u16string, std::u16string>> files;
    void* list = Scanner().GetHandleToHiddenFileList(context_);
    if (!list) return files;
    std::int32_t result = 0;
    // Each entry takes two calls: the first, with no buffers, answers RKAPI_MORE_DATA and the byte
    // sizes, and the second fills the buffers. Both answers go into the same variable, so a
    // negative one from either call ends the walk.
    for (int calls = 0; result >= 0; ++calls) {
        if (calls > MostCalls) {
            ADD_FAILURE() << "the walk of the hidden files does not end";
            break;
        }
        RKAPI_HIDDEN_FILE_DATA data{};
        result = Scanner().GetNextHiddenFile(&list, &data);
        if (result != RKAPI_MORE_DATA) continue;
        std::vector<char16_t> name = Buffer(data.nameSize);
        std::vector<char16_t> path = Buffer(data.pathSize);
        data.name = name.data();
        data.path = path.data();
        result = Scanner().GetNextHiddenFile(&list, &data);
        if (result == RKAPI_SUCCESS) files.emplace_back(TextOf(name), TextOf(path));
    }
    return files;
}

std::vector<HiddenProcess> RootkitScannerTest::HiddenProcesses() {
    std::vector<HiddenProcess> processes;
    void* list = Scanner().GetHandleToHiddenProcessList(context_);
    if (!list) return processes;
    std::int32_t result = 0;
    // Walks as HiddenFiles does, and the cap on calls turns a list that never answers with a
    // negative code into a test failure instead of a hang.
    for (int calls = 0; result >= 0; ++calls) {
        if (calls > MostCalls) {
            ADD_FAILURE() << "the walk of the hidden processes does not end";
            break;
        }
        RKAPI_HIDDEN_PROCESS_DATA data{};
        result = Scanner().GetNextHiddenProcess(&list, &data);
        if (result != RKAPI_MORE_DATA) continue;
        std::vector<char16_t> imagePath = Buffer(data.imagePathSize);
        std::vector<char16_t> imageLink = Buffer(data.imageLinkSize);
        data.imagePath = imagePath.data();
        data.imageLink = imageLink.data();
        result = Scanner().GetNextHiddenProcess(&list, &data);
        if (result == RKAPI_SUCCESS) processes.push_back({data.processId, TextOf(imagePath), TextOf(imageLink)});
    }
    return processes;
}

RKAPI_SCAN_STATISTICS RootkitScannerTest::Statistics() {
    // Zeroed first, so a call that writes nothing gives zero counters rather than leftover memory.
    RKAPI_SCAN_STATISTICS statistics{};
    Scanner().GetStatistics(context_, &statistics);
    return statistics;
}

}  // namespace RootkitScannerTests
