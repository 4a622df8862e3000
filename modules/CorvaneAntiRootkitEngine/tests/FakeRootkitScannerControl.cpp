/*
 * Keeps one shared state object for the process and changes or copies its script and journal under
 * that object's mutex, so threads that write entries at once do not damage the journal.
 */
#include "FakeRootkitScannerControl.h"

#define FAKE_VISIBLE __attribute__((visibility("default")))

namespace FakeRootkitScanner {

FAKE_VISIBLE Control& TheControl() {
    static Control control;
    return control;
}

FAKE_VISIBLE void Reset() {
    Control& control = TheControl();
    // A std::mutex cannot be assigned, so the fields are set back one by one. A field added to
    // Control needs a line here too, or its value survives the reset.
    std::lock_guard<std::mutex> lock(control.mutex);
    control.initApiResult = 1;
    control.noScanContext = false;
    control.setOptionsResult = 0;
    control.addPathResults.clear();
    control.startResult = 0;
    control.runningPolls = 0;
    control.statuses.clear();
    control.currentObject.clear();
    control.currentObjectWithoutNul = false;
    control.files = List();
    control.processes = List();
    control.journal.clear();
    control.contexts = 0;
    control.polls = 0;
    control.stopped = false;
    control.nextCalls = 0;
}

FAKE_VISIBLE void Journal(const std::string& entry) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    control.journal.push_back(entry);
}

FAKE_VISIBLE std::vector<std::string> JournalEntries() {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    return control.journal;
}

FAKE_VISIBLE std::size_t Count(const std::string& prefix) {
    std::size_t count = 0;
    // JournalEntries locks and copies, so the mutex must not be held here. "rkAPI_Init" counts
    // both "rkAPI_InitAPI" and "rkAPI_InitScanEngines 1"; an empty prefix counts every entry.
    for (const std::string& entry : JournalEntries()) count += entry.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

}  // namespace FakeRootkitScanner
