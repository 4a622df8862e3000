#include "Platform/InstalledProducts.h"

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace Platform::InstalledProducts {

namespace {

std::string DataFilePath() {
    if (const char* file = std::getenv("CORVANE_INSTALLED_PRODUCTS"); file && *file) return file;
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0) return std::string();
    self.resize(static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + "InstalledProducts.json";
}

std::optional<nlohmann::json> Products() {
    std::ifstream file(DataFilePath());
    if (!file) return nlohmann::json::array();  // nothing installed
    const nlohmann::json data = nlohmann::json::parse(file, nullptr, false);
    if (data.is_discarded() || !data.is_object() || !data.contains("products") || !data["products"].is_array())
        return std::nullopt;
    return data["products"];
}

std::optional<nlohmann::json> Find(const std::string& productCode) {
    const auto products = Products();
    if (!products) return std::nullopt;
    for (const auto& product : *products)
        if (product.is_object() && product.value("ProductCode", std::string()) == productCode) return product;
    return std::nullopt;
}

}  // namespace

std::uint32_t EnumerateProduct(std::uint32_t index, std::string& productCode) {
    const auto products = Products();
    if (!products) return ErrorBadConfiguration;
    if (index >= products->size()) return ErrorNoMoreItems;
    const auto& product = (*products)[index];
    if (!product.is_object() || !product.contains("ProductCode") || !product["ProductCode"].is_string())
        return ErrorBadConfiguration;
    productCode = product["ProductCode"].get<std::string>();
    return ErrorSuccess;
}

std::string Property(const std::string& productCode, const std::string& property) {
    const auto product = Find(productCode);
    if (!product || !product->contains(property) || !(*product)[property].is_string()) return std::string();
    return (*product)[property].get<std::string>();
}

int FeatureState(const std::string& productCode, const std::string& feature) {
    const auto product = Find(productCode);
    if (!product) return InstallStateUnknown;
    const auto features = product->find("Features");
    if (features == product->end() || !features->is_object()) return InstallStateUnknown;
    const auto state = features->find(feature);
    if (state == features->end() || !state->is_number_integer()) return InstallStateUnknown;
    return state->get<int>();
}

}  // namespace Platform::InstalledProducts
