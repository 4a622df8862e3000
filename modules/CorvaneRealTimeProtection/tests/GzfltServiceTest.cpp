// The one-time repair of the minifilter's driver service, against the real registry store of a data folder of
// the test's own.

#include "GzfltService.h"
#include "PlatformRegistry/Registry.h"
#include "RealTimeProtectionTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace RealTimeProtectionTests {
namespace {

using namespace CorvaneRealTimeProtection::Detail;
using Platform::Registry::Value;
using Platform::Registry::ValueType;
using Bytes = std::vector<std::uint8_t>;

const wchar_t* const Service = L"SYSTEM\\CurrentControlSet\\Services\\gzflt";
const wchar_t* const Parameters = L"SYSTEM\\CurrentControlSet\\Services\\gzflt\\Parameters";

Bytes Utf16(const std::string& text) {
    Bytes bytes;
    for (const char c : text) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

class GzfltServiceTest : public ModuleTest {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the registry store is root's only";
        InstallProducts({{"AntimalwareEngine", "/opt/engine", {{"RealTimeProtection", 3}}}});
    }
    Platform::Registry::Store& Store() {
        if (!store_.IsOpen()) {
            EXPECT_EQ(store_.Open(), 0);
        }
        return store_;
    }
    Value Read(const std::wstring& key, const std::wstring& name) {
        Value value;
        EXPECT_EQ(Store().GetValue(key, name, value), 0) << StringHelper::ToNarrow(name);
        return value;
    }

    Platform::Registry::Store store_;
};

TEST_F(GzfltServiceTest, TheThirteenStepsWriteTheirValuesAndTheInstanceValuesAreRestored) {
    WriteGzfltRegistryData();
    EXPECT_EQ(logger_->Count(Logger::LevelError, L""), 0u);
    // The instance values come back to what the minifilter needs, whatever was made of them since.
    ASSERT_EQ(Store().SetValue(L"SYSTEM\\CurrentControlSet\\services\\gzflt\\Instances\\gzflt Instance", L"Altitude",
                               Value::String(L"1")),
              0);
    ASSERT_EQ(Store().SetValue(L"SYSTEM\\CurrentControlSet\\services\\gzflt\\Instances\\gzflt Instance", L"Flags",
                               Value::Dword(7)),
              0);
    WriteGzfltRegistryData();

    EXPECT_EQ(Store().OpenKey(L"SYSTEM\\gzflt"), 0);
    const std::wstring instances = L"system\\currentcontrolset\\Services\\gzflt\\Instances";
    const struct {
        std::wstring key;
        const wchar_t* name;
        ValueType type;
        Bytes bytes;
    } expected[] = {
        {instances, L"DefaultInstance", ValueType::String, Utf16("gzflt Instance")},
        {instances + L"\\gzflt Instance", L"Altitude", ValueType::String, Utf16("320820")},
        {instances + L"\\gzflt Instance", L"Flags", ValueType::Dword, {0, 0, 0, 0}},
        {Parameters, L"FsSp", ValueType::MultiString, {0, 0}},
        {Parameters, L"RegSpR", ValueType::MultiString, {0, 0}},
        {Parameters, L"RegSpNR", ValueType::MultiString, {0, 0}},
        {Parameters, L"ProcSp", ValueType::MultiString, {0, 0}},
        {Parameters, L"ESProc", ValueType::MultiString, {0, 0}},
        {Parameters, L"ESFFProc", ValueType::MultiString, {0, 0}},
        {Parameters, L"ESFRProc", ValueType::MultiString, {0, 0}},
        {Parameters, L"ESFPProc", ValueType::MultiString, {0, 0}},
        {Parameters, L"PProcSp", ValueType::MultiString, {0, 0}},
    };
    for (const auto& value : expected) {
        const Value read = Read(value.key, value.name);
        EXPECT_EQ(read.type, value.type) << StringHelper::ToNarrow(value.name);
        EXPECT_EQ(read.data, value.bytes) << StringHelper::ToNarrow(value.name);
    }
    std::vector<std::wstring> names;
    ASSERT_EQ(Store().ListValues(Parameters, names), 0);
    EXPECT_EQ(names.size(), 9u);
    EXPECT_TRUE(ReadExcludedPrograms().empty());
}

TEST_F(GzfltServiceTest, AFailingStepIsLoggedAndTheStepsAfterItAreStillWritten) {
    ASSERT_TRUE(Store().IsOpen());
    {
        // The store refuses the second step's value.
        sqlitepp::session session(Platform::Registry::Store::DefaultPath().string());
        session.exec(
            "create trigger refuse before insert on registry_values when new.name = 'DefaultInstance' begin select "
            "raise(abort, 'refused'); end");
    }
    WriteGzfltRegistryData();
    EXPECT_EQ(Logged(Logger::LevelError, L"Couldn't save gzflt instances default instance"), 1u);
    EXPECT_EQ(logger_->Lines().size(), 1u);
    Value value;
    EXPECT_EQ(Store().GetValue(L"SYSTEM\\CurrentControlSet\\services\\gzflt\\Instances", L"DefaultInstance", value),
              ENOENT);
    EXPECT_EQ(Read(L"SYSTEM\\CurrentControlSet\\services\\gzflt\\Instances\\gzflt Instance", L"Altitude").data,
              Utf16("320820"));
    EXPECT_EQ(Read(Parameters, L"PProcSp").data, (Bytes{0, 0}));
}

TEST_F(GzfltServiceTest, ParameterListsAnAdministratorSetAreKept) {
    ASSERT_EQ(Store().CreateKey(Parameters), 0);
    ASSERT_EQ(Store().SetValue(Parameters, L"esproc", Value::MultiString({L"/usr/bin/backup", L"/opt/db/bin/db"})), 0);
    ASSERT_EQ(Store().SetValue(Parameters, L"FsSp", Value::MultiString({L"/srv"})), 0);
    WriteGzfltRegistryData();
    EXPECT_EQ(Read(Parameters, L"ESProc").Texts(), (std::vector<std::wstring>{L"/usr/bin/backup", L"/opt/db/bin/db"}));
    EXPECT_EQ(Read(Parameters, L"FsSp").Texts(), std::vector<std::wstring>{L"/srv"});
    EXPECT_EQ(Read(Parameters, L"ESFFProc").data, (Bytes{0, 0}));
    EXPECT_EQ(ReadExcludedPrograms(), (std::vector<std::wstring>{L"/usr/bin/backup", L"/opt/db/bin/db"}));
}

TEST_F(GzfltServiceTest, TheServiceIsRecordedOnceAndAnExistingOneKeepsItsValues) {
    CreateGzfltService();
    EXPECT_EQ(Logged(Logger::LevelInfo, L"CreateGzfltService"), 1u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Gzflt service created successfully"), 1u);
    EXPECT_EQ(Read(Service, L"Type").data, (Bytes{2, 0, 0, 0}));
    EXPECT_EQ(Read(Service, L"Start").data, (Bytes{3, 0, 0, 0}));
    EXPECT_EQ(Read(Service, L"ErrorControl").data, (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(Read(Service, L"ImagePath").Texts(), std::vector<std::wstring>{L"/opt/engine/gzflt.sys"});
    EXPECT_EQ(Read(Service, L"DependOnService").Texts(), std::vector<std::wstring>{L"FltMgr"});

    ASSERT_EQ(Store().SetValue(Service, L"Start", Value::Dword(4)), 0);
    CreateGzfltService();
    EXPECT_EQ(Logged(Logger::LevelError, L"Couldn't create gzflt service. Error=1073"), 1u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Gzflt service created successfully"), 1u);
    EXPECT_EQ(Read(Service, L"Start").data, (Bytes{4, 0, 0, 0}));
}

TEST_F(GzfltServiceTest, WithoutTheEnginesRealTimeProtectionFeatureThereIsNoDriverAndNoService) {
    for (const int state : {2, 1, -1}) {
        InstallProducts({{"AntimalwareEngine", "/opt/engine", {{"RealTimeProtection", state}}}});
        EXPECT_TRUE(GzfltDriverPath().empty()) << state;
    }
    InstallProducts({{"Corvane", "/opt/corvane", {{"RealTimeProtection", 3}}}});
    EXPECT_TRUE(GzfltDriverPath().empty());
    CreateGzfltService();
    EXPECT_EQ(logger_->Lines().size(), 1u);
    EXPECT_FALSE(boost::filesystem::exists(Platform::Registry::Store::DefaultPath()));
    // The registry data does not depend on the driver.
    WriteGzfltRegistryData();
    EXPECT_EQ(Read(L"SYSTEM\\CurrentControlSet\\services\\gzflt\\Instances", L"DefaultInstance").data,
              Utf16("gzflt Instance"));
}

TEST_F(GzfltServiceTest, TheBuildsProductDataNamesTheDriverOfTheEngineFolder) {
    productsEnvironment_.emplace("CORVANE_INSTALLED_PRODUCTS", BUILD_INSTALLED_PRODUCTS);
    EXPECT_EQ(GzfltDriverPath(), boost::filesystem::path(BUILD_ENGINE_FOLDER) / "gzflt.sys");
}

TEST_F(GzfltServiceTest, WithoutRootTheServiceCannotBeRecorded) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(100);
        CreateGzfltService();
        WriteGzfltRegistryData();
        const bool expected = logger_->Count(Logger::LevelError, L"Couldn't OpenSCManager. Error=13") == 1 &&
                              logger_->Count(Logger::LevelError, L"Couldn't save gzflt parameters") == 9 &&
                              logger_->Count(Logger::LevelError, L"Couldn't create gzflt key") == 1;
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(boost::filesystem::exists(Platform::Registry::Store::DefaultPath()));
}

}  // namespace
}  // namespace RealTimeProtectionTests
