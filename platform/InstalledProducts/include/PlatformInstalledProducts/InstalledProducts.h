#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The installed-product data the suite queries where it asked the installer: a JSON file the build writes into
// the install folder ("InstalledProducts.json" beside the running program, or the file named by
// $CORVANE_INSTALLED_PRODUCTS). It lists products with a code, properties (ProductName, VersionString,
// InstallDate, InstallLocation, ...) and feature states. Each query reads the file afresh; a lookup over all
// products reads it once with ReadProducts.
namespace Platform::InstalledProducts {

constexpr std::uint32_t ErrorSuccess = 0;
constexpr std::uint32_t ErrorNoMoreItems = 259;
constexpr std::uint32_t ErrorBadConfiguration = 1610;

// One product of the file. An entry without a code is kept (its index counts) but is not valid.
struct ProductRecord {
    bool valid = false;
    std::string code;
    std::map<std::string, std::string> properties;  // the text properties only
    std::map<std::string, int> features;
};

// Every product, in file order, from one reading of the file: ErrorSuccess (no file: no products), or
// ErrorBadConfiguration when the file cannot be read or is not product data; the list is then left empty.
std::uint32_t ReadProducts(std::vector<ProductRecord>& products);

// The code of the product at an index: ErrorSuccess, ErrorNoMoreItems past the last one, or
// ErrorBadConfiguration when the data cannot be read or the entry has no code.
std::uint32_t EnumerateProduct(std::uint32_t index, std::string& productCode);

// A product property's text; empty when the product or the property is unknown.
std::string Property(const std::string& productCode, const std::string& property);

// Installer feature states.
constexpr int InstallStateUnknown = -1;
constexpr int InstallStateAdvertised = 1;
constexpr int InstallStateAbsent = 2;
constexpr int InstallStateLocal = 3;
int FeatureState(const std::string& productCode, const std::string& feature);

namespace Detail {
// How many times the file was read and parsed by this process.
std::uint64_t ReadsForTesting();
}  // namespace Detail

}  // namespace Platform::InstalledProducts
