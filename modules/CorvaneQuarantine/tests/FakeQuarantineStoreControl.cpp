/*
 * Gives the test program and the fake store one shared control block, a local static built on
 * first use. Reset, Journal and JournalEntries lock its mutex themselves, so calling them while
 * holding it would deadlock.
 */
#include "FakeQuarantineStoreControl.h"

namespace FakeQuarantineStore {

__attribute__((visibility("default"))) Control& TheControl() {
    static Control control;
    return control;
}

// Leaves `enumerations` alone, since an enumeration still alive must stay findable for its
// release, and wakes no restore that is being held.
__attribute__((visibility("default"))) void Reset() {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    control.createResult = 0;
    control.setFolderResult = 0;
    control.enumCreateResult = 0;
    control.deleteAllResult = 0;
    control.addResult = 0;
    control.restoreResult = 0;
    control.records.clear();
    control.holdRestoreAt = 0;
    control.restoreHeld = false;
    control.releaseRestore = false;
    control.journal.clear();
    control.restoreCalls.clear();
    control.addCalls.clear();
    control.deleteAllRequester = 0;
    control.handedOut = 0;
    control.released = 0;
    control.freedWithEnumeration = 0;
}

__attribute__((visibility("default"))) void Journal(const std::string& entry) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    control.journal.push_back(entry);
}

__attribute__((visibility("default"))) std::vector<std::string> JournalEntries() {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    // The copy is made under the lock, so later entries do not change what the caller got.
    return control.journal;
}

}  // namespace FakeQuarantineStore
