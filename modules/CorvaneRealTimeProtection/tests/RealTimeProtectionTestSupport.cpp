#include "RealTimeProtectionTestSupport.h"

#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneQuarantine/IParameters.h"
#include "Logger/LoggerHolder.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <iomanip>
#include <sstream>

#include <unistd.h>

namespace RealTimeProtectionTests {

ModuleTest::ModuleTest() : logger_(boost::make_shared<LoggerTests::RecordingLogger>()) {
    dataEnvironment_.emplace("CORVANE_COMMON_APPDATA", dataFolder_.string());
    productsEnvironment_.emplace("CORVANE_INSTALLED_PRODUCTS", products_.string());
    InstallProducts({});
    Logger::LoggerHolder::Instance().Set(logger_);
}

ModuleTest::~ModuleTest() { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }

namespace {
std::string JsonText(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}
}  // namespace

void ModuleTest::InstallProducts(const std::vector<Product>& products) {
    std::string json = "{\"products\": [";
    int code = 0;
    for (const Product& product : products) {
        if (code) json += ",";
        json += "{\"ProductCode\": \"{6E3B0C52-6A2F-4D1E-9B1A-0C8D1100990" + std::to_string(++code) +
                "}\", \"ProductName\": \"" + product.name + "\", \"InstallLocation\": \"" +
                JsonText(product.installLocation) + "\", \"Features\": {";
        bool first = true;
        for (const auto& [feature, state] : product.features) {
            json += (first ? "\"" : ", \"") + feature + "\": " + std::to_string(state);
            first = false;
        }
        json += "}}";
    }
    CorvaneTestSupport::WriteFile(products_, json + "]}");
}

namespace {
const char* const Marker = "CORVANE-REAL-TIME-PROTECTION-TEST-MARKER";
}

const wchar_t* const InfectedThreat = L"Corvane.Test.RealTime.UNOFFICIAL";

std::string Infected(const std::string& around) { return around + " " + Marker + " " + around + "\n"; }

void RealEngineTest::SetUp() {
    ASSERT_EQ(::chdir(folder_.Path().c_str()), 0);
    const boost::filesystem::path engine = folder_.Path() / "engine";
    for (const char* location : {"loc1", "loc2", "loc3"})
        boost::filesystem::create_directories(engine / "definitions" / location);
    boost::filesystem::create_symlink(SCAN_ENGINE_LIBRARY, engine / "libscan.so");
    boost::filesystem::create_symlink(QUARANTINE_STORE_LIBRARY, engine / "libbdquar.so");
    std::ostringstream hex;
    for (const char c : std::string(Marker)) hex << std::hex << std::setw(2) << std::setfill('0') << int(c);
    CorvaneTestSupport::WriteFile(engine / "definitions" / "loc1" / "corvane-test.ndb",
                                  "Corvane.Test.RealTime:0:*:" + hex.str() + "\n");

    // The quarantine first: the engine is given its store.
    quarantineLibrary_ = boost::make_shared<DllHelper::Dll>(QUARANTINE_LIBRARY);
    quarantine_ = DllHelper::CreateModule<CorvaneQuarantine::IParameters, CorvaneQuarantine::IDirector>(
        quarantineLibrary_, [this](CorvaneQuarantine::IParameters& parameters) { parameters.Logger(logger_); });
    ASSERT_TRUE(quarantine_ && quarantine_->Handle());

    engineLibrary_ = boost::make_shared<DllHelper::Dll>(ANTIMALWARE_ENGINE_LIBRARY);
    engine_ = DllHelper::CreateModule<CorvaneAntiMalwareEngine::IParameters, CorvaneAntiMalwareEngine::IDirector>(
        engineLibrary_, [this](CorvaneAntiMalwareEngine::IParameters& parameters) {
            parameters.Logger(logger_);
            parameters.DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::loc1);
            parameters.QuarantineHandle(quarantine_->Handle());
        });
    ASSERT_TRUE(engine_);
}

void RealEngineTest::TearDown() {
    // The engine holds the store's handle: it goes first.
    engine_.reset();
    quarantine_.reset();
    ASSERT_EQ(::chdir(CorvaneTestSupport::TestRunRoot().c_str()), 0);
}

boost::filesystem::path RealEngineTest::WriteSample(const std::string& name, const std::string& content) {
    const boost::filesystem::path path = folder_.Path() / "samples" / name;
    CorvaneTestSupport::WriteFile(path, content);
    return path;
}

}  // namespace RealTimeProtectionTests
