// The fake rootkit library's entry points (see FakeRootkitScannerControl.h). Built whole, and without
// rkAPI_InitScanEngines and rkAPI_UninitAPI (FAKE_ROOTKIT_INCOMPLETE).

#include "FakeRootkitScannerControl.h"
#include "VendorSdk/RootkitScanner.h"

#include <algorithm>
#include <cstring>

// C linkage keeps the plain names by which the entry points are looked up at run time, and default
// visibility keeps them exported even in a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using FakeRootkitScanner::Control;
using FakeRootkitScanner::TheControl;

// Contexts and list handles are numbers; a list handle carries its kind and the position of its next entry, and
// the library advances it through the caller's reference.
constexpr std::uintptr_t ContextBase = 0x1000;
// Not zero, so that position 0 still gives a handle different from null, which stands for no list.
// Its low bit is clear and free for the kind: 1 for files, 0 for processes.
constexpr std::uintptr_t ListBase = 0x100000;

std::string Number(std::int64_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    return text;
}

// Gives an empty string for null. Each unit outside ASCII becomes one question mark, so a
// surrogate pair gives two.
std::string Ascii(const char16_t* text) {
    std::string ascii;
    for (; text && *text; ++text) ascii += *text < 0x80 ? static_cast<char>(*text) : '?';
    return ascii;
}

// Size in bytes with the closing NUL: "/good" gives (5 + 1) * 2 = 12.
std::int32_t SizeOf(const std::u16string& text) { return static_cast<std::int32_t>((text.size() + 1) * 2); }

// The size is in bytes and an odd last byte is not used. A null buffer or a size of zero or less
// is left untouched, so the caller need not check either text.
void Fill(const std::u16string& text, bool withoutNul, char16_t* buffer, std::int32_t size) {
    if (!buffer || size <= 0) return;
    const std::size_t capacity = static_cast<std::size_t>(size) / 2;
    if (withoutNul) {
        // Repeats the text until the buffer is full and writes no NUL: 8 bytes of "/unterminated"
        // become "/unt".
        for (std::size_t index = 0; index < capacity; ++index)
            buffer[index] = text.empty() ? u'x' : text[index % text.size()];
        return;
    }
    // A size of 1 holds no whole unit, and capacity - 1 below would wrap round to a huge number.
    if (capacity == 0) return;
    const std::size_t units = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), units, buffer);
    buffer[units] = u'\0';
}

// One walk step over a list, for either record kind.
template <class Data, class First, class Second, class FirstSize, class SecondSize>
std::int32_t Next(bool files, void** handle, Data* data, First first, Second second, FirstSize firstSize,
                  SecondSize secondSize) {
    // The protocol takes two calls: without buffers it tells the sizes, with buffers it fills them
    // and moves the handle on. The accessors return references to the fields, which differ in name
    // between the two records. The lock covers the whole step.
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    ++control.nextCalls;
    FakeRootkitScanner::List& list = files ? control.files : control.processes;
    // These two behaviours answer before the handle is read and change neither it nor the record,
    // so the caller sees no sizes, no texts and no progress.
    if (list.behaviour == FakeRootkitScanner::Behaviour::AnswersSuccessForever) return RKAPI_SUCCESS;
    if (list.behaviour == FakeRootkitScanner::Behaviour::AnswersMoreForever) return RKAPI_MORE_DATA;
    // Takes off the base and the kind bit. After the first file the handle is 0x100003, and
    // (0x100003 - 0x100000) >> 1 gives position 1.
    std::uintptr_t position = (reinterpret_cast<std::uintptr_t>(*handle) - ListBase) >> 1;
    // The check for an empty list prevents a division by zero; such a list ends at the next test.
    if (list.behaviour == FakeRootkitScanner::Behaviour::Endless && !list.entries.empty())
        position %= list.entries.size();
    if (position >= list.entries.size()) return RKAPI_ERROR_NO_MORE_ENTRIES;
    FakeRootkitScanner::Entry& entry = list.entries[position];
    // One buffer is enough to count as a fill call; Fill passes over the other if it is null.
    if (!first(*data) && !second(*data)) {
        // A size set by the test replaces the real one, which is how a damaged entry is made.
        firstSize(*data) = entry.firstSize.value_or(SizeOf(entry.first));
        secondSize(*data) = entry.secondSize.value_or(SizeOf(entry.second));
        return RKAPI_MORE_DATA;
    }
    // Written before anything is filled, so the journal shows the sizes the caller offered even
    // when the fill is refused.
    control.journal.push_back("fill " + Number(firstSize(*data)) + " " + Number(secondSize(*data)));
    if (entry.refuseFillOnce) {
        // Cleared in the list itself, so the retry succeeds. The handle was not moved and still
        // points at this entry.
        entry.refuseFillOnce = false;
        return RKAPI_MORE_DATA;
    }
    Fill(entry.first, entry.withoutNul, first(*data), firstSize(*data));
    Fill(entry.second, entry.withoutNul, second(*data), secondSize(*data));
    *handle = reinterpret_cast<void*>(ListBase + (((position + 1) << 1) | (files ? 1 : 0)));
    return RKAPI_SUCCESS;
}

// Runs when the library is really unloaded, not at each dlclose while other references remain.
__attribute__((destructor)) void Unloaded() { FakeRootkitScanner::Journal("unload"); }

}  // namespace

// Journal is called before the mutex is taken; entry points that write while holding it push onto
// the journal directly.
FAKE_EXPORT std::int32_t rkAPI_InitAPI() {
    FakeRootkitScanner::Journal("rkAPI_InitAPI");
    std::lock_guard<std::mutex> lock(TheControl().mutex);
    return TheControl().initApiResult;
}

#ifndef FAKE_ROOTKIT_INCOMPLETE
FAKE_EXPORT void rkAPI_UninitAPI() { FakeRootkitScanner::Journal("rkAPI_UninitAPI"); }

FAKE_EXPORT void* rkAPI_InitScanEngines() {
    Control& control = TheControl();
    std::unique_lock<std::mutex> lock(control.mutex);
    if (control.noScanContext) return nullptr;
    // Counts up first, so the contexts are numbered from 1 and the first handle is 0x1001. A
    // refused context above uses no number and leaves no journal entry.
    void* context = reinterpret_cast<void*>(ContextBase + ++control.contexts);
    control.journal.push_back("rkAPI_InitScanEngines " + Number(control.contexts));
    return context;
}
#endif

// Turns the handle back into its number, 0x1002 into 2, so that a test can match each end with its
// start.
FAKE_EXPORT void rkAPI_UninitScanEngines(void* context) {
    FakeRootkitScanner::Journal(
        "rkAPI_UninitScanEngines " +
        Number(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(context) - ContextBase)));
}

FAKE_EXPORT std::int32_t rkAPI_SetScanOptions(void*, std::uint32_t options) {
    char mask[16];
    std::snprintf(mask, sizeof(mask), "0x%02x", options);
    FakeRootkitScanner::Journal(std::string("rkAPI_SetScanOptions ") + mask);
    std::lock_guard<std::mutex> lock(TheControl().mutex);
    return TheControl().setOptionsResult;
}

FAKE_EXPORT std::int32_t rkAPI_AddFileScanPath(void*, const char16_t* path) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    // Earlier entries in the journal give the index of this call, so they are counted before the
    // new one is added. With results 0, -1, 0 the second path is refused; calls beyond the list
    // succeed.
    const std::size_t call = static_cast<std::size_t>(
        std::count_if(control.journal.begin(), control.journal.end(),
                      [](const std::string& entry) { return entry.rfind("rkAPI_AddFileScanPath", 0) == 0; }));
    control.journal.push_back("rkAPI_AddFileScanPath " + Ascii(path));
    return call < control.addPathResults.size() ? control.addPathResults[call] : 0;
}

FAKE_EXPORT std::int32_t rkAPI_StartScan(void*) {
    FakeRootkitScanner::Journal("rkAPI_StartScan");
    std::lock_guard<std::mutex> lock(TheControl().mutex);
    return TheControl().startResult;
}

FAKE_EXPORT std::int32_t rkAPI_IsScanFinished(void*) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    // With 5 running polls the answer is 0 five times and then 1. Starting a scan resets neither
    // the count nor the stop, so a second run needs a reset to poll again.
    if (control.stopped || control.polls >= control.runningPolls) return 1;
    ++control.polls;
    return 0;
}

namespace {
std::pair<std::int32_t, std::int32_t> CurrentStatus(Control& control) {
    // The count was raised by the answer this status belongs to, so poll 1 reads entry 0. Before
    // any unfinished poll the subtraction wraps to the largest value, which falls outside the list
    // and gives finished for both. The caller holds the mutex.
    const std::size_t poll = static_cast<std::size_t>(control.polls) - 1;
    return poll < control.statuses.size() ? control.statuses[poll]
                                          : std::pair(RKAPI_STATUS_FINISHED, RKAPI_STATUS_FINISHED);
}
}  // namespace

FAKE_EXPORT std::int32_t rkAPI_GetFileScanStatus(void*) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    // Journaled so that a test can show that no status was asked for.
    control.journal.push_back("rkAPI_GetFileScanStatus");
    return CurrentStatus(control).first;
}

FAKE_EXPORT std::int32_t rkAPI_GetProcessScanStatus(void*) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    return CurrentStatus(control).second;
}

FAKE_EXPORT void rkAPI_GetStatistics(void*, RKAPI_SCAN_STATISTICS* statistics) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    control.journal.push_back("rkAPI_GetStatistics");
    // Capacity in UTF-16 units, not bytes.
    const std::size_t capacity = sizeof(statistics->currentObject) / 2;
    if (control.currentObjectWithoutNul) {
        for (std::size_t index = 0; index < capacity; ++index) statistics->currentObject[index] = u'o';
        // Returns before the NUL is written, which leaves the field full to its last unit.
        return;
    }
    const std::size_t units = std::min(control.currentObject.size(), capacity - 1);
    std::copy_n(control.currentObject.data(), units, statistics->currentObject);
    statistics->currentObject[units] = u'\0';
}

FAKE_EXPORT std::int32_t rkAPI_StopScan(void*) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    control.journal.push_back("rkAPI_StopScan");
    // Takes effect at the next rkAPI_IsScanFinished, which then answers 1 whatever polls are left.
    control.stopped = true;
    return 0;
}

FAKE_EXPORT std::int32_t rkAPI_PauseScan(void*, std::int32_t pause) {
    FakeRootkitScanner::Journal("rkAPI_PauseScan " + Number(pause));
    return 0;
}

FAKE_EXPORT void* rkAPI_GetHandleToHiddenFileList(void*) {
    FakeRootkitScanner::Journal("rkAPI_GetHandleToHiddenFileList");
    std::lock_guard<std::mutex> lock(TheControl().mutex);
    // Position 0 with the kind bit set: 0x100001.
    return TheControl().files.exists ? reinterpret_cast<void*>(ListBase | 1) : nullptr;
}

FAKE_EXPORT std::int32_t rkAPI_GetNextHiddenFile(void** list, RKAPI_HIDDEN_FILE_DATA* data) {
    return Next(
        true, list, data, [](RKAPI_HIDDEN_FILE_DATA& d) -> char16_t*& { return d.name; },
        [](RKAPI_HIDDEN_FILE_DATA& d) -> char16_t*& { return d.path; },
        [](RKAPI_HIDDEN_FILE_DATA& d) -> std::int32_t& { return d.nameSize; },
        [](RKAPI_HIDDEN_FILE_DATA& d) -> std::int32_t& { return d.pathSize; });
}

FAKE_EXPORT void* rkAPI_GetHandleToHiddenProcessList(void*) {
    FakeRootkitScanner::Journal("rkAPI_GetHandleToHiddenProcessList");
    std::lock_guard<std::mutex> lock(TheControl().mutex);
    return TheControl().processes.exists ? reinterpret_cast<void*>(ListBase) : nullptr;
}

FAKE_EXPORT std::int32_t rkAPI_GetNextHiddenProcess(void** list, RKAPI_HIDDEN_PROCESS_DATA* data) {
    // The kind is passed here and not read from the handle; it picks the list and sets the low bit
    // of the next handle.
    return Next(
        false, list, data, [](RKAPI_HIDDEN_PROCESS_DATA& d) -> char16_t*& { return d.imagePath; },
        [](RKAPI_HIDDEN_PROCESS_DATA& d) -> char16_t*& { return d.imageLink; },
        [](RKAPI_HIDDEN_PROCESS_DATA& d) -> std::int32_t& { return d.imagePathSize; },
        [](RKAPI_HIDDEN_PROCESS_DATA& d) -> std::int32_t& { return d.imageLinkSize; });
}
