#pragma once

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DllHelper/Dll.h"
#include "VendorSdk/Antispam.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace AntispamEngineTests {

// Rules every test starts from: a spam phrase worth 5 points, a subject word worth 2, a link domain worth 3, a
// phishing domain and a malware marker.
extern const char* const FixtureRules;

// What one scan answered.
struct Scanned {
    std::int32_t result;
    std::int32_t flags;
    std::int32_t threatLevel;
    std::string addedHeader;
    std::vector<std::string> links;
};

// The engine bound by name from its library, with its definitions folders in a folder of the test's own.
class AntispamEngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "antispam.rules" into the folder (below the test's folder) and returns the folder.
    boost::filesystem::path WriteRules(const std::string& folder, const std::string& rules);
    std::int32_t Initialize(const boost::filesystem::path& folder);
    std::int32_t SetLevel(const std::u16string& value);
    Scanned ScanBuffer(const std::string& message);
    Scanned ScanPath(const boost::filesystem::path& path);

    CorvaneTestSupport::TemporaryFolder folder_;
    boost::shared_ptr<DllHelper::Dll> library_;
    BDAntispamSDK_Initialize_t Initialize_ = nullptr;
    BDAntispamSDK_Uninitialize_t Uninitialize_ = nullptr;
    BDAntispamSDK_ScanBuffer_t ScanBuffer_ = nullptr;
    BDAntispamSDK_ScanPath_t ScanPath_ = nullptr;
    BDAntispamSDK_Alloc_t Alloc_ = nullptr;
    BDAntispamSDK_Free_t Free_ = nullptr;
    BDAntispamSDK_SetSettings_t SetSettings_ = nullptr;
};

}  // namespace AntispamEngineTests
