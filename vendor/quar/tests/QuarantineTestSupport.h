#pragma once

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "VendorSdk/Quarantine.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QuarantineStoreTests {

// What the store keeps of one owner's records.
constexpr std::uint64_t OwnerRecords = CorvaneCommon::BoundOf(CorvaneCommon::UserStore::Quarantine).records;

// The store's entry points, bound by name from the library in the engine folder, as the quarantine module binds
// them.
struct EntryPoints {
    QuarCreate_t Create;
    QuarDelete_t Delete;
    QuarSetStringOption_t SetStringOption;
    QuarEnumCreate_t EnumCreate;
    QuarEnumNext_t EnumNext;
    QuarEnumDelete_t EnumDelete;
    QuarReleaseData_t ReleaseData;
    QuarRestoreFile_t RestoreFile;
    QuarDeleteAllItems_t DeleteAllItems;
    QuarAddFile_t AddFile;
};
const EntryPoints& Store();

// Path bytes as the store's UTF-16 text, by the suite's own conversion.
std::u16string Text(const std::string& bytes);
std::u16string Text(const boost::filesystem::path& path);
std::string Bytes(const char16_t* text);

// A record as the module sees it, with the further fields of QuarData.
struct Listed {
    std::u16string id;
    std::u16string path;
    std::u16string threatName;
    std::int32_t objectStatus = 0;
    std::uint64_t originalSize = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;
    std::int64_t modificationTime = 0;
    std::uint32_t modificationTimeNanoseconds = 0;
};

std::string RandomBytes(std::size_t size);
struct stat Status(const boost::filesystem::path& path);
bool Exists(const boost::filesystem::path& path);
void SetModificationTime(const boost::filesystem::path& path, std::int64_t seconds, long nanoseconds);

// A store on a fresh folder ("Quarantine" in a temporary folder), released after each test; files to
// quarantine are written below `files_`.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    boost::filesystem::path Write(const std::string& name, const std::string& content, mode_t mode = 0644);
    std::int32_t Add(const boost::filesystem::path& path, const std::u16string& threat = u"Test.Threat",
                     std::int32_t status = 3, std::uint32_t flags = 0);
    // Every record, by one enumeration that releases each record, as the module's count does.
    std::vector<Listed> Records();
    // The module's page: skips `offset` records without releasing them and copies up to `count`.
    std::vector<Listed> Query(std::uint32_t offset, std::uint32_t count);
    std::int32_t Restore(const std::u16string& id, const boost::filesystem::path& destination,
                         const QuarCaller* caller = nullptr);
    std::int32_t Restore(const std::u16string& id, const std::u16string& destination, std::uint32_t flags,
                         const QuarCaller* caller = nullptr);
    std::int32_t DeleteRecord(const std::u16string& id);
    // Names in the store's Items folder.
    std::vector<std::string> ItemFiles();

    CorvaneTestSupport::TemporaryFolder folder_;
    boost::filesystem::path storeFolder_;
    boost::filesystem::path files_;
    void* store_ = nullptr;
};

}  // namespace QuarantineStoreTests
