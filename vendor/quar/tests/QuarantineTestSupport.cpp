/*
 * Binds the quarantine store's library at run time and wraps its C entry points in the fixture and
 * helpers the tests share. A test calls a fixture method, which turns paths into UTF-16, goes
 * through Store() with the fixture's handle, and copies records into plain Listed values. SetUp
 * has to make the handle and name its folder before the other methods can work, and TearDown gives
 * the handle back.
 */
#include "QuarantineTestSupport.h"

#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <random>
#include <stdexcept>

namespace QuarantineStoreTests {

namespace {

// The function type comes from the field passed in and dlsym returns an untyped pointer, so
// nothing checks that name and field belong together. A missing name throws here instead of
// failing at the first call.
template <class Function>
void Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function) throw std::runtime_error(std::string("missing entry point ") + name);
}

// Takes the texts into owned strings, so the result outlives ReleaseData on the record; a null
// text becomes an empty one.
Listed Copy(const QuarData& data) {
    Listed listed;
    listed.id = data.id ? data.id : u"";
    listed.path = data.path ? data.path : u"";
    listed.threatName = data.threatName ? data.threatName : u"";
    listed.objectStatus = data.objectStatus;
    listed.originalSize = data.originalSize;
    listed.owner = data.owner;
    listed.group = data.group;
    listed.mode = data.mode;
    listed.modificationTime = data.modificationTime;
    listed.modificationTimeNanoseconds = data.modificationTimeNanoseconds;
    return listed;
}

}  // namespace

const EntryPoints& Store() {
    // Runs once, on the first call; if it throws, the next call tries again. The library is not
    // closed, so the pointers stay valid until the process ends.
    static const EntryPoints entryPoints = [] {
        void* library = ::dlopen(QUARANTINE_STORE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(std::string("cannot load the quarantine store: ") + ::dlerror());
        EntryPoints bound{};
        Bind(library, "QuarCreate", bound.Create);
        Bind(library, "QuarDelete", bound.Delete);
        Bind(library, "QuarSetStringOption", bound.SetStringOption);
        Bind(library, "QuarEnumCreate", bound.EnumCreate);
        Bind(library, "QuarEnumNext", bound.EnumNext);
        Bind(library, "QuarEnumDelete", bound.EnumDelete);
        Bind(library, "QuarReleaseData", bound.ReleaseData);
        Bind(library, "QuarRestoreFile", bound.RestoreFile);
        Bind(library, "QuarDeleteAllItems", bound.DeleteAllItems);
        Bind(library, "QuarAddFile", bound.AddFile);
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
            // Beyond 16 bits a character becomes a surrogate pair: for U+1F600 the rest is 0xF600,
            // its upper part 0x3D gives 0xD83D and its lower ten bits 0x200 give 0xDE00.
            text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return text;
}

std::u16string Text(const boost::filesystem::path& path) { return Text(path.string()); }

// A null text gives an empty string.
std::string Bytes(const char16_t* text) {
    std::wstring wide;
    for (; text && *text; ++text) wide += static_cast<wchar_t>(*text);  // the tests' texts have no surrogate pairs
    return StringHelper::ToNarrow(wide);
}

std::string RandomBytes(std::size_t size) {
    // The size is the seed, so a size gives the same bytes on each run, and two files of one size
    // have equal content.
    std::mt19937 generator(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

struct stat Status(const boost::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) throw std::runtime_error("cannot stat " + path.string());
    return status;
}

// Looks at the name itself, so a dangling link exists; a failing lstat of whatever cause reads as
// absent.
bool Exists(const boost::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

void SetModificationTime(const boost::filesystem::path& path, std::int64_t seconds, long nanoseconds) {
    // The first entry is the access time, left as it is; a link is stamped itself, not its target.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set the time of " + path.string());
}

void StoreTest::SetUp() {
    storeFolder_ = folder_.Path() / "Quarantine";
    files_ = folder_.Path() / "files";
    boost::filesystem::create_directories(files_);
    ASSERT_EQ(Store().Create(&store_), QUAR_ERROR_NONE);
    ASSERT_EQ(Store().SetStringOption(store_, QUAR_OPTION_FOLDER, Text(storeFolder_).c_str()), QUAR_ERROR_NONE);
}

void StoreTest::TearDown() { Store().Delete(store_); }

boost::filesystem::path StoreTest::Write(const std::string& name, const std::string& content, mode_t mode) {
    const boost::filesystem::path path = files_ / name;
    CorvaneTestSupport::WriteFile(path, content);
    // Set explicitly because the mode of a newly created file is cut by the umask, and tests
    // depend on the exact bits.
    if (::chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + path.string());
    return path;
}

std::int32_t StoreTest::Add(const boost::filesystem::path& path, const std::u16string& threat, std::int32_t status,
                            std::uint32_t flags) {
    return Store().AddFile(store_, Text(path).c_str(), threat.c_str(), status, flags, nullptr, nullptr);
}

std::vector<Listed> StoreTest::Records() {
    std::vector<Listed> records;
    void* enumeration = nullptr;
    EXPECT_EQ(Store().EnumCreate(store_, &enumeration), QUAR_ERROR_NONE);
    // EXPECT_EQ only notes a failure and goes on, so the missing enumeration has to be caught
    // here.
    if (!enumeration) return records;
    QuarData* data = nullptr;
    // Any result but success ends the loop, so the end of the records and an error look alike.
    // Each record is copied before its release.
    while (Store().EnumNext(enumeration, &data) == QUAR_ERROR_NONE) {
        records.push_back(Copy(*data));
        Store().ReleaseData(store_, data);
    }
    Store().EnumDelete(store_, enumeration);
    return records;
}

std::vector<Listed> StoreTest::Query(std::uint32_t offset, std::uint32_t count) {
    std::vector<Listed> records;
    void* enumeration = nullptr;
    if (Store().EnumCreate(store_, &enumeration) != QUAR_ERROR_NONE) return records;
    // With offset 2 and count 3 the limit is 5: indices 0 and 1 are passed over, 2 to 4 are
    // copied, and fetching index 5 ends the loop.
    const std::uint32_t limit = offset + count;
    QuarData* data = nullptr;
    for (std::uint32_t index = 0; Store().EnumNext(enumeration, &data) == QUAR_ERROR_NONE; ++index) {
        if (index >= limit) break;
        if (index >= offset) {
            records.push_back(Copy(*data));
            Store().ReleaseData(store_, data);
        }
    }
    Store().EnumDelete(store_, enumeration);
    return records;
}

std::int32_t StoreTest::Restore(const std::u16string& id, const boost::filesystem::path& destination,
                                const QuarCaller* caller) {
    return Restore(id, Text(destination), QUAR_RESTORE_TO_PATH, caller);
}

std::int32_t StoreTest::Restore(const std::u16string& id, const std::u16string& destination, std::uint32_t flags,
                                const QuarCaller* caller) {
    return Store().RestoreFile(store_, id.c_str(), destination.c_str(), flags, const_cast<QuarCaller*>(caller));
}

std::int32_t StoreTest::DeleteRecord(const std::u16string& id) {
    // The destination has to be empty: the store refuses a deletion that names one.
    return Store().RestoreFile(store_, id.c_str(), u"", QUAR_RESTORE_DELETE, nullptr);
}

std::vector<std::string> StoreTest::ItemFiles() {
    std::vector<std::string> names;
    // The iterator throws if the Items folder does not exist.
    for (const auto& entry : boost::filesystem::directory_iterator(storeFolder_ / "Items"))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace QuarantineStoreTests
