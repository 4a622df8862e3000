#pragma once

// A rootkit library for the paths the real one cannot be driven into: refusals, scripted polls and statuses,
// and hidden lists that are damaged or never end. Its state lives in this control library, which the test program
// links and the fake links too, so it outlives the fake's unloading and tells what happened before and after.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace FakeRootkitScanner {

// One entry of a hidden list.
struct Entry {
    Entry() = default;
    Entry(std::u16string firstText, std::u16string secondText)
        : first(std::move(firstText)), second(std::move(secondText)) {}

    std::u16string first;
    std::u16string second;
    // Reported in place of the texts' own sizes (bytes, NUL included).
    std::optional<std::int32_t> firstSize;
    std::optional<std::int32_t> secondSize;
    // The texts fill their buffers to the end, with no NUL.
    bool withoutNul = false;
    // The first fill call for this entry answers "more data" again instead of filling.
    bool refuseFillOnce = false;
};

enum class Behaviour {
    Normal,
    // Every call answers 0 and hands out nothing.
    AnswersSuccessForever,
    // Every call answers 1, the fill call too.
    AnswersMoreForever,
    // The entries start over after the last one, for ever.
    Endless,
};

struct List {
    bool exists = true;
    std::vector<Entry> entries;
    Behaviour behaviour = Behaviour::Normal;
};

struct Control {
    std::mutex mutex;

    std::int32_t initApiResult = 1;
    bool noScanContext = false;
    std::int32_t setOptionsResult = 0;
    // The result of each rkAPI_AddFileScanPath call in turn; 0 past the end.
    std::vector<std::int32_t> addPathResults;
    std::int32_t startResult = 0;
    // rkAPI_IsScanFinished answers 0 this many times (unless the scan was stopped), then 1.
    int runningPolls = 0;
    // The file and process status at each poll, in turn; finished (5) past the end.
    std::vector<std::pair<std::int32_t, std::int32_t>> statuses;
    std::u16string currentObject;
    // The current object fills the statistics' whole text field, with no NUL.
    bool currentObjectWithoutNul = false;
    List files;
    List processes;

    // What happened, in order: "rkAPI_InitAPI", "rkAPI_InitScanEngines <context>", "rkAPI_SetScanOptions <mask>",
    // "rkAPI_AddFileScanPath <path>", "rkAPI_StartScan", "rkAPI_GetStatistics", "rkAPI_StopScan",
    // "rkAPI_PauseScan <pause>", "fill <first size> <second size>", "rkAPI_UninitScanEngines <context>",
    // "rkAPI_UninitAPI", "unload", ...
    std::vector<std::string> journal;
    int contexts = 0;
    int polls = 0;
    bool stopped = false;
    std::size_t nextCalls = 0;
};

Control& TheControl();
void Reset();
void Journal(const std::string& entry);
std::vector<std::string> JournalEntries();
// How many journal entries start with the text.
std::size_t Count(const std::string& prefix);

}  // namespace FakeRootkitScanner
