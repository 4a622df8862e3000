#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneQuarantine/IDirector.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <map>
#include <optional>
#include <string>

namespace RealTimeProtectionTests {

// An installed product of the test's product data: its install location and its features with their states.
struct Product {
    std::string name;
    std::string installLocation;
    std::map<std::string, int> features;
};

// Every test gets a data folder and product data of its own, and a logger that keeps every line.
class ModuleTest : public ::testing::Test {
  protected:
    ModuleTest();
    ~ModuleTest() override;

    // Replaces the installed products.
    void InstallProducts(const std::vector<Product>& products);
    // The lines at this level whose message contains the text.
    std::size_t Logged(std::uint32_t level, const std::wstring& text) const { return logger_->Count(level, text); }

    CorvaneTestSupport::TemporaryFolder folder_;
    const boost::filesystem::path dataFolder_ = folder_.Path() / "appdata";
    const boost::filesystem::path products_ = folder_.Path() / "InstalledProducts.json";
    std::optional<CorvaneTestSupport::ScopedEnvironment> dataEnvironment_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> productsEnvironment_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
};

// Content the test definitions detect, and the name they give it.
std::string Infected(const std::string& around = "");
extern const wchar_t* const InfectedThreat;

// The real anti-malware engine, loaded as the kernel loads it. The test program lies in a copy of the install
// layout whose engine folder is a link to "engine" in the working folder: each test moves into its own folder and
// builds the engine folder there (the real scan engine, definitions that detect Infected()). The engine moves what it
// quarantines into the real quarantine module's store.
class RealEngineTest : public ModuleTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    boost::filesystem::path WriteSample(const std::string& name, const std::string& content);

    boost::shared_ptr<DllHelper::Dll> quarantineLibrary_;
    boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine_;
    boost::shared_ptr<DllHelper::Dll> engineLibrary_;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> engine_;
};

}  // namespace RealTimeProtectionTests
