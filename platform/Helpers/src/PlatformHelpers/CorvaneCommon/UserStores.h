#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

// What each user may make the service keep: one row a store that a user's calls or files can grow, declared once.
// Each store reads its bound here, the kernel's guard reads the quotas of the rows that add to a store
// (`Quota(Check, Store)`), the programs read what they may ask for and show (BoundOf), and the kernel README's table
// "What each user may make the service keep" is made from these rows (tools/method-table). Together one user's shares
// of the stores on the data disk are bounded by the disk (UserBytesOf), and so are all users' together
// (UsersBytesOf): no user's holdings, nor all users', keep another from scanning or the machine from recording.
namespace CorvaneCommon {

enum class UserStore : std::int32_t {
    RealTimeProtectionHistory,
    Quarantine,
    ScanHistory,
    SafeList,
    ScanPaths,
    FeedbackForms,
    ExcludedAddresses,
};

struct UserStoreBound {
    UserStore store;
    const char* name;   // the store in words, with where it keeps what it keeps
    const char* whose;  // whose share a record counts in
    // What one user may hold (in each of its lists, for a store of lists): records, and bytes of what the store
    // counts; 0 where the store keeps no bound per user (a list only administrators change).
    std::uint64_t records;
    const char* recordsAre;
    std::uint64_t bytes;
    const char* bytesAre;
    // The scan history's bound of a user's detections, over all that user's reports; 0 for the other stores.
    std::uint64_t detections;
    // How many such lists one user has (the scan lists: custom and context menu).
    std::uint32_t lists;
    // Whether what it holds lies on the service's data disk (the forms are sent, not kept).
    bool onDataDisk;
    // What one call reads of it at most (a page), so that no reply nears the frame limit however large the store
    // grows; 0 where a whole list fits a reply.
    std::uint64_t pageRows;
    std::uint64_t pageBytes;
    // What becomes of what a user adds past the bound.
    const char* past;
};

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;

// In the order of UserStore.
inline constexpr UserStoreBound UserStores[] = {
    {UserStore::RealTimeProtectionHistory, "real-time protection's history (`History/RealTimeProtectionHistory.db`)",
     "the owner of the detected file, as the scan read it (`fstat` of the event's descriptor)", 1000, "records",
     4 * MiB, "of their texts", 0, 1, true, 10000, 0,
     "a detection of a path the owner's history holds is counted in that record (`RTPInfectedObject::Detections`, "
     "its time and outcome the last); one of a new path is counted in the owner's one summary record (`Summary`, no "
     "path), which the desktop's details name as such, and so is one of a new path once the users hold together all "
     "the history keeps for them; the detection is refused at the open all the same"},
    {UserStore::Quarantine, "the quarantine (`Quarantine`, `vendor/quar`)",
     "the owner of the original file; root's and the service's user's files only the disk", 1000, "records", 1024 * MiB,
     "of content", 0, 1, true, 0, 0,
     "the file is not taken and stays where it is (on access its opens stay refused); the detection's action failed "
     "with `QuarantineFull` (\"Your quarantine holds the most this computer lets one user keep: ...\"), told on the "
     "scan's pages; past the users' total with `UsersQuarantineFull` (\"The quarantine holds the most this computer "
     "lets its users keep together: ...\")"},
    {UserStore::ScanHistory, "the scan history's reports and their detections (`History/Scanner.db`)",
     "the user whose scan made the report (`IReport::Owner`)", 100, "reports", 8 * MiB, "of the detections' texts",
     10000, 1, true, 1000, 4 * MiB,
     "before each scan the user's oldest finished reports with no threat waiting make way until half of the share is "
     "free (never a locked one, another user's, or one whose threats wait); a scan that fills the share ends early "
     "with what it recorded (`EndedEarly`, the report whole and cleanable, its line `HistoryFull` telling why); while "
     "no room is left, the user's next scan is refused: \"your scan history is full: ...\", past the users' total "
     "\"the scan history is full: the users of this computer hold together all scan reports ...\" (the scheduler's "
     "scans and root's always run whole)"},
    {UserStore::SafeList, "e-mail protection's safe list (`Options/EmailProtection.db`)",
     "the user who added the sender", 1000, "senders", 1 * MiB, "of addresses and descriptions", 0, 1, true, 10000, 0,
     "the sender is not added: error 38, \"<method>: the caller's <store> would hold more than ...\", past the "
     "users' total \"<method>: the caller's <store> could not take it: the users of this computer hold together "
     "all ...\""},
    {UserStore::ScanPaths, "each of a user's scan lists (the custom and the context-menu list)",
     "the user whose list it is; the quick and full lists, an administrator's, keep the same bound", 1000, "paths",
     1 * MiB, "of paths", 0, 2, true, 0, 0,
     "the paths are not added: error 38, \"<method>: the caller's <store> would hold more than ...\", past the "
     "users' total \"<method>: the caller's <store> could not take it: the users of this computer hold together "
     "all ...\""},
    {UserStore::FeedbackForms, "the support forms sent to the maker's feedback service (nothing is kept of them)",
     "the user who sent the form", 10, "forms in 24 hours", 64 * MiB,
     "in 24 hours, a form with the logs counting their 10 MiB cap", 0, 1, false, 0, 0,
     "the form is not sent: error 38, \"<method>: the caller's <store> would hold more than ...\""},
    {UserStore::ExcludedAddresses, "parental control's excluded addresses (`Options/WebProtection.db`)",
     "the administrators' (a list every user's browsing reads)", 0, "addresses", 0, "", 0, 1, true, 10000, 0,
     "only an administrator adds to it"},
};

constexpr std::size_t UserStoreCount = sizeof UserStores / sizeof UserStores[0];

constexpr bool InStoreOrder() {
    for (std::size_t i = 0; i < UserStoreCount; ++i)
        if (static_cast<std::size_t>(UserStores[i].store) != i) return false;
    return true;
}
static_assert(InStoreOrder(), "the rows of UserStores follow the order of UserStore");

// The row of a store.
constexpr const UserStoreBound& BoundOf(UserStore store) { return UserStores[static_cast<std::size_t>(store)]; }

// What all users who may not use the data folder's reserve may make the service keep on the data disk together, over
// every store of the table: half of what the file system holds above its reserve (DataFolderReserve). The
// administrators, the machine's own scans and the reserve keep the other half and the reserve.
std::uint64_t UsersDiskPart(std::uint64_t fileSystemBytes);

// What one such user may make the service keep on the data disk over every store of the table together: a quarter
// of the users' part, so that one user's shares leave three quarters of it to the others.
std::uint64_t UserDiskPart(std::uint64_t fileSystemBytes);

// The bytes such a user may hold in `store` on a data disk of that size (in each of its lists, for a store of lists):
// never past the store's own bound, and together never past UserDiskPart. The stores that hold a user's records
// (every store on the data disk but the quarantine) keep their own bounds while those together take no more than half
// of the user's part, and are cut in proportion on a disk where they would; the quarantine, whose files are the
// largest, has what is left of the part. A store not on the data disk keeps its own bound, which the disk does not
// touch.
std::uint64_t UserBytesOf(UserStore store, std::uint64_t fileSystemBytes);

// UserBytesOf for the file system that holds `folder` (a descriptor of a folder on it, or its path); the store's own
// bound when the file system cannot be asked, where the writes themselves then tell whether they fit.
std::uint64_t UserBytesOn(UserStore store, int folder);
std::uint64_t UserBytesOn(UserStore store, const boost::filesystem::path& folder);

// The bytes all such users together may hold in `store` on a data disk of that size (over all of its lists): four
// users' shares of it (UserBytesOf), so that the stores' totals together stay within UsersDiskPart whatever the
// users hold where. Each store sums what its users hold, never what other stores do. A store not on the data disk
// keeps no total (the largest number). UsersBytesOn reads the file system as UserBytesOn does (no total when it
// cannot be asked).
std::uint64_t UsersBytesOf(UserStore store, std::uint64_t fileSystemBytes);
std::uint64_t UsersBytesOn(UserStore store, int folder);
std::uint64_t UsersBytesOn(UserStore store, const boost::filesystem::path& folder);

// What a store tells a user it refuses for the users' total, not the user's own share, after what it did not do:
// "the users of this computer hold together all <what> the service keeps for them: an administrator can make room".
std::string UsersTotalReached(const char* what);

}  // namespace CorvaneCommon
