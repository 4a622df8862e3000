#pragma once

#include "Index.h"
#include "UniqueFd.h"
#include "VendorSdk/Quarantine.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace QuarantineStore {

// The store's folder once it is set: the folder and its Items folder held open, and the index.
struct Location {
    UniqueFd folder;  // holds a shared lock (flock) on the folder while the store uses it
    UniqueFd items;
    std::shared_ptr<Index> index;
};

// One record as the C interface hands it out: the QuarData and the texts it points to.
struct DataBlock {
    QuarData data{};
    std::u16string id;
    std::u16string path;
    std::u16string threatName;

    explicit DataBlock(const RecordRow& row);
    DataBlock(const DataBlock&) = delete;
    DataBlock& operator=(const DataBlock&) = delete;
};

// One store handle (what QuarCreate hands out).
//
// The layout of a store folder:
//   Index.db             the index (0600)
//   Items/               0700
//     <id>               a record's content file (0600, see ContentFile.h)
//     <id>.partial       a content file being written
//     <id>.original      a file being taken in: renamed here from where it was, before its content file exists
//
// A record's row is written (state Adding) before anything of it reaches the folder, and turns Stored only when
// its content file is complete. When the store opens a folder that no other store has open, it finishes or
// undoes what a crash interrupted: a record in state Adding whose <id>.original is there is completed from that
// file (the user's file is never lost or left inside the store unseen), any other is dropped with its files; a
// <id> or <id>.partial with no row, and a <id>.original whose record is stored, are removed.
//
// Threads: every operation may run on any thread, several at once. `mutex_` guards the location and the claims;
// the file work runs outside it. Claims keep two calls from restoring or deleting one record at the same time.
class Store {
  public:
    Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // What QuarCreate hands out; the scan engine calls through it.
    QuarantineStoreHandle* Handle() { return &table_; }

    std::int32_t SetFolder(const std::string& path);

    // The most supplementary groups a caller may name.
    static constexpr std::uint32_t MostCallerGroups = 65536;

    // Takes the regular file `file` into the store. Unless keepOriginal, also takes away the entry `name` of
    // `parent`, which must be the same file: with the store's own access, or for a `caller` with that user's alone
    // (the entry removed with the user's file-system identity, and a file of another owner that has other names not
    // taken at all: QUAR_ERROR_ACCESS_DENIED). `id` receives the new record's id.
    std::int32_t Add(int parent, const std::string& name, int file, const std::u16string& originalPath,
                     const std::u16string& threatName, std::int32_t objectStatus, bool keepOriginal, std::string& id,
                     const QuarCaller* caller = nullptr);
    // The same for a path, walked without following links.
    std::int32_t AddPath(const std::u16string& path, const std::u16string& threatName, std::int32_t objectStatus,
                         bool keepOriginal, std::string& id);
    // With checkOnly, every check of a restore and nothing written (QUAR_RESTORE_CHECK).
    std::int32_t Restore(const std::string& id, const std::u16string& destination, const QuarCaller* caller,
                         bool checkOnly = false);
    std::int32_t Delete(const std::string& id);
    std::int32_t DeleteAll();

    // The current location, or null before the folder is set.
    std::shared_ptr<Location> CurrentLocation();
    std::shared_ptr<Index> CurrentIndex();

    // Records handed out by QuarAddFile; they live until released or until the store goes.
    QuarData* KeepLoose(std::unique_ptr<DataBlock> block);
    bool ReleaseLoose(QuarData* data);

  private:
    // Finishes or undoes what a crash left; runs only while no other store has the folder open.
    void Recover(Location& location);
    // Completes a record from its <id>.original.
    std::int32_t FinishFromOriginal(Location& location, const std::string& id);
    // Drops a record in state Adding with any file of it.
    void Discard(Location& location, const std::string& id);
    // Add's move for a caller, once its record is in the index: the content is taken first (the file's own link
    // into the store where the file system allows one, else a copy), then the entry goes with the caller's access
    // alone; what the caller may not remove stays where it was, and the record with it goes.
    std::int32_t AddForCaller(Location& location, int parent, const std::string& name, int file,
                              const struct stat& status, const std::string& recordId, const QuarCaller& caller,
                              const std::function<std::int32_t(const struct stat&)>& store, std::string& id);
    bool Claim(const std::string& id);
    void Unclaim(const std::string& id);

    QuarantineStoreHandle table_;
    std::mutex mutex_;
    std::shared_ptr<Location> location_;
    std::set<std::string> claimed_;
    std::vector<std::unique_ptr<DataBlock>> loose_;
};

}  // namespace QuarantineStore
