#pragma once

#include <cstdint>
#include <string>

// The installed-product data the suite queries where it asked the installer: a JSON file the build writes into
// the install folder ("InstalledProducts.json" beside the running program, or the file named by
// $CORVANE_INSTALLED_PRODUCTS). It lists products with a code, properties (ProductName, VersionString,
// InstallDate, InstallLocation, ...) and feature states. The file is read afresh on every query.
namespace Platform::InstalledProducts {

constexpr std::uint32_t ErrorSuccess = 0;
constexpr std::uint32_t ErrorNoMoreItems = 259;
constexpr std::uint32_t ErrorBadConfiguration = 1610;

// The code of the product at an index: ErrorSuccess, ErrorNoMoreItems past the last one, or
// ErrorBadConfiguration when the data cannot be read.
std::uint32_t EnumerateProduct(std::uint32_t index, std::string& productCode);

// A product property's text; empty when the product or the property is unknown.
std::string Property(const std::string& productCode, const std::string& property);

// Installer feature states.
constexpr int InstallStateUnknown = -1;
constexpr int InstallStateAdvertised = 1;
constexpr int InstallStateAbsent = 2;
constexpr int InstallStateLocal = 3;
int FeatureState(const std::string& productCode, const std::string& feature);

}  // namespace Platform::InstalledProducts
