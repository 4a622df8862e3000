#pragma once

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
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

}  // namespace RealTimeProtectionTests
