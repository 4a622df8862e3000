// The engine scanners of the minifilter's workers, made from the real engine.

#include "CorvaneTestSupport/NestedArchive.h"
#include "InjectorTable.h"
#include "RealTimeProtectionTestSupport.h"
#include "ScannersPool.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace RealTimeProtectionTests {
namespace {

namespace Engine = CorvaneAntiMalwareEngine;
using CorvaneRealTimeProtection::Detail::CreateScanners;
using CorvaneRealTimeProtection::Detail::ScannersPool;

class ScannersPoolTest : public RealEngineTest {
  protected:
    // What the engine reported of each infected object in a scan with the scanner, in order: the inner object.
    std::vector<std::wstring> InfectedObjects(const boost::intrusive_ptr<Engine::IScanner>& scanner,
                                              const boost::filesystem::path& file) {
        std::vector<std::wstring> found;
        boost::signals2::scoped_connection connection = scanner->Signals()->ScanProgress(
            [&](boost::intrusive_ptr<Engine::IObjectDetails> details, Engine::ScanAction::Enum*) {
                if (details->ObjectStatus() == Engine::ObjectStatus::Infected) found.push_back(details->InnerObject());
            });
        Engine::ObjectStatus::Enum status = Engine::ObjectStatus::Clean;
        Engine::ThreatType::Enum threatType{};
        std::wstring threatName;
        EXPECT_TRUE(
            scanner->ScanObject(Engine::ObjectType::File, file.wstring(), 0, status, threatType, threatName, 0, true));
        EXPECT_EQ(status, Engine::ObjectStatus::Infected);
        return found;
    }

    std::unique_ptr<ScannersPool> pool_;
};

TEST_F(ScannersPoolTest, OneScannerPerWorkerAndNoneBeyond) {
    InjectorTable injector;
    CreateScanners(engine_, injector.Shared().get(), 3 + 1, pool_);
    ASSERT_TRUE(pool_);
    EXPECT_EQ(pool_->Size(), 4u);
    EXPECT_EQ(Logged(Logger::LevelDebug, L"crating scanners. count=4"), 1u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"EnableGZfltIntegration result="), 1u);
    std::vector<std::wstring> ids;
    for (std::uint32_t id = 0; id < 4; ++id) {
        const auto scanner = pool_->Get(id);
        ASSERT_TRUE(scanner) << id;
        ids.push_back(scanner->Id());
        EXPECT_EQ(pool_->Get(id), scanner) << id;
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_FALSE(pool_->Get(4));
    EXPECT_EQ(Logged(Logger::LevelError, L"couldn't get scanner. exception="), 1u);
    EXPECT_EQ(Logged(Logger::LevelDebug, L"getting scanner. id=4"), 1u);

    CreateScanners(engine_, injector.Shared().get(), 0, pool_);
    EXPECT_EQ(pool_->Size(), 0u);
    EXPECT_FALSE(pool_->Get(0));
}

TEST_F(ScannersPoolTest, EveryScannerCarriesTheOnAccessSettings) {
    // A scanner as the engine makes it differs from the on-access settings.
    const auto freshScanner = engine_->Scanner();
    const auto fresh = freshScanner->Options();
    EXPECT_FALSE(fresh->ScanPacked() && !fresh->ScanArchives() && !fresh->ScanEmail() && fresh->ProtectScanBuffer() &&
                 fresh->CbkFileOnlyStatus() && fresh->ReportFlagRegistry() && fresh->SystemFileCache());

    const ScannersPool pool(engine_, 2);
    for (std::uint32_t id = 0; id < 2; ++id) {
        const auto options = pool.Get(id)->Options();
        EXPECT_TRUE(options->ScanPacked());
        EXPECT_FALSE(options->ScanArchives());
        EXPECT_FALSE(options->ScanEmail());
        EXPECT_FALSE(options->DeepScan());
        EXPECT_FALSE(options->FollowLinks());
        EXPECT_FALSE(options->ScanProc());
        EXPECT_FALSE(options->ScanCookies());
        EXPECT_FALSE(options->ScanReg());
        EXPECT_TRUE(options->SmartScan());
        EXPECT_TRUE(options->SystemFileCache());
        EXPECT_TRUE(options->ReportFlagRegistry());
        EXPECT_TRUE(options->CbkFileOnlyStatus());
        EXPECT_TRUE(options->ProtectScanBuffer());
        EXPECT_FALSE(options->CleanMalwareTraces());
    }
}

TEST_F(ScannersPoolTest, AContainersScanEndsAtItsFirstInfectedMemberAndAPlainFilesScanDoesNot) {
    const ScannersPool pool(engine_, 2);
    const auto scanner = pool.Get(1);
    scanner->Options()->ScanArchives(true);

    CorvaneTestSupport::ZipWriter zip;
    zip.Add("first.txt", Infected("first"));
    zip.Add("second.txt", Infected("second"));
    const auto archive = WriteSample("two.zip", zip.Finish());
    // The first member, then the archive itself.
    EXPECT_EQ(InfectedObjects(scanner, archive), (std::vector<std::wstring>{L"first.txt", L""}));
    EXPECT_EQ(Logged(Logger::LevelDebug, L"malware found. parent containers="), 2u);
    EXPECT_EQ(Logged(Logger::LevelDebug, L". scanner index = 1"), Logged(Logger::LevelDebug, L"on object details"));

    // Without the handler's stop the engine reports both.
    const auto plain = engine_->Scanner();
    plain->Options()->ScanArchives(true);
    EXPECT_EQ(InfectedObjects(plain, archive), (std::vector<std::wstring>{L"first.txt", L"second.txt", L""}));

    // The scanner scans in full again afterwards, and a plain file is no container.
    logger_->Clear();
    EXPECT_EQ(InfectedObjects(scanner, WriteSample("plain.txt", Infected("plain"))), std::vector<std::wstring>{L""});
    EXPECT_EQ(Logged(Logger::LevelDebug, L"malware found. parent containers="), 1u);
}

TEST_F(ScannersPoolTest, ReplacingThePoolReleasesTheScannersOfTheFirst) {
    InjectorTable injector;
    CreateScanners(engine_, injector.Shared().get(), 2, pool_);
    // Each slot holds a token; it goes when its scanner (and the signal that owns the slot) goes.
    const auto token = std::make_shared<int>(0);
    for (std::uint32_t id = 0; id < 2; ++id)
        pool_->Get(id)->Signals()->ScanProgress(
            [token](boost::intrusive_ptr<Engine::IObjectDetails>, Engine::ScanAction::Enum*) {});
    EXPECT_EQ(token.use_count(), 3);
    CreateScanners(engine_, injector.Shared().get(), 2, pool_);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(pool_->Size(), 2u);
}

}  // namespace
}  // namespace RealTimeProtectionTests
