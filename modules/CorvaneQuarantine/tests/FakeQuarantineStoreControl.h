#pragma once

// A quarantine store for the paths the real one cannot be driven into (refusals, damaged records, a restore held
// at a chosen record, missing entry points). Its state lives in this control library, which the test program
// links and the fake store links too, so it survives the fake's unloading and tells in which order the store
// was released and unloaded.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace FakeQuarantineStore {

// A record the enumeration hands out; a missing text is handed out as a null pointer.
struct Record {
    std::optional<std::u16string> id;
    std::optional<std::u16string> path;
    std::optional<std::u16string> threatName;
};

struct RestoreCall {
    std::u16string id;
    std::u16string destination;
    std::uint32_t flags = 0;
    bool hasCaller = false;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::vector<std::uint32_t> groups;
};

struct AddCall {
    std::u16string path;
    std::u16string threatName;
    std::int32_t objectStatus = 0;
    std::uint32_t flags = 0;
    bool reserved = false;
    bool data = false;
};

struct Control {
    std::mutex mutex;
    std::condition_variable changed;

    // What the entry points answer.
    std::int32_t createResult = 0;
    std::int32_t setFolderResult = 0;
    std::int32_t enumCreateResult = 0;
    std::int32_t deleteAllResult = 0;
    std::int32_t addResult = 0;
    std::int32_t restoreResult = 0;
    std::vector<Record> records;

    // The restore call with this number (from 1) waits until `releaseRestore` is set.
    std::size_t holdRestoreAt = 0;
    bool restoreHeld = false;
    bool releaseRestore = false;

    // What happened: "QuarCreate", "QuarSetStringOption <option> <folder>", "QuarDelete", "QuarEnumDelete",
    // "unload", ...
    std::vector<std::string> journal;
    std::vector<RestoreCall> restoreCalls;
    std::vector<AddCall> addCalls;
    std::uintptr_t deleteAllRequester = 0;
    std::size_t handedOut = 0;
    std::size_t released = 0;
    // Records still out when their enumeration was deleted.
    std::size_t freedWithEnumeration = 0;
    // The fake's enumerations still alive. Kept here rather than in a static of the fake: a slot may unload the fake
    // on its worker while the test loads it again, and the load's order is the dynamic loader's, which the
    // thread sanitizer does not see.
    std::set<void*> enumerations;
};

// The one control block, reset to its defaults.
Control& TheControl();
void Reset();
void Journal(const std::string& entry);
std::vector<std::string> JournalEntries();

}  // namespace FakeQuarantineStore
