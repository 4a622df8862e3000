#include "RealTimeProtectionTestSupport.h"

#include "Logger/LoggerHolder.h"

#include <boost/make_shared.hpp>

namespace RealTimeProtectionTests {

ModuleTest::ModuleTest() : logger_(boost::make_shared<LoggerTests::RecordingLogger>()) {
    dataEnvironment_.emplace("CORVANE_COMMON_APPDATA", dataFolder_.string());
    productsEnvironment_.emplace("CORVANE_INSTALLED_PRODUCTS", products_.string());
    InstallProducts({});
    Logger::LoggerHolder::Instance().Set(logger_);
}

ModuleTest::~ModuleTest() { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }

void ModuleTest::InstallProducts(const std::vector<Product>& products) {
    std::string json = "{\"products\": [";
    int code = 0;
    for (const Product& product : products) {
        if (code) json += ",";
        json += "{\"ProductCode\": \"{6E3B0C52-6A2F-4D1E-9B1A-0C8D1100990" + std::to_string(++code) +
                "}\", \"ProductName\": \"" + product.name + "\", \"InstallLocation\": \"" + product.installLocation +
                "\", \"Features\": {";
        bool first = true;
        for (const auto& [feature, state] : product.features) {
            json += (first ? "\"" : ", \"") + feature + "\": " + std::to_string(state);
            first = false;
        }
        json += "}}";
    }
    CorvaneTestSupport::WriteFile(products_, json + "]}");
}

}  // namespace RealTimeProtectionTests
