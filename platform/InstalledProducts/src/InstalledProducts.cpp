#include "PlatformInstalledProducts/InstalledProducts.h"

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <fstream>

namespace Platform::InstalledProducts {

namespace {

std::atomic<std::uint64_t> reads{0};

std::string DataFilePath() {
    if (const char* file = std::getenv("CORVANE_INSTALLED_PRODUCTS"); file && *file) return file;
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0) return std::string();
    self.resize(static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + "InstalledProducts.json";
}

ProductRecord Record(const nlohmann::json& product) {
    ProductRecord record;
    if (!product.is_object()) return record;
    for (const auto& [name, value] : product.items())
        if (value.is_string()) record.properties[name] = value.get<std::string>();
    const auto code = record.properties.find("ProductCode");
    record.valid = code != record.properties.end();
    if (record.valid) record.code = code->second;
    const auto features = product.find("Features");
    if (features != product.end() && features->is_object())
        for (const auto& [name, state] : features->items())
            if (state.is_number_integer()) record.features[name] = state.get<int>();
    return record;
}

bool Find(const std::string& productCode, ProductRecord& found) {
    std::vector<ProductRecord> products;
    if (ReadProducts(products) != ErrorSuccess) return false;
    for (ProductRecord& product : products)
        if (product.valid && product.code == productCode) {
            found = std::move(product);
            return true;
        }
    return false;
}

}  // namespace

std::uint32_t ReadProducts(std::vector<ProductRecord>& products) {
    products.clear();
    std::ifstream file(DataFilePath());
    if (!file) return ErrorSuccess;  // nothing installed
    ++reads;
    const nlohmann::json data = nlohmann::json::parse(file, nullptr, false);
    if (data.is_discarded() || !data.is_object() || !data.contains("products") || !data["products"].is_array())
        return ErrorBadConfiguration;
    for (const auto& product : data["products"]) products.push_back(Record(product));
    return ErrorSuccess;
}

std::uint32_t EnumerateProduct(std::uint32_t index, std::string& productCode) {
    std::vector<ProductRecord> products;
    if (ReadProducts(products) != ErrorSuccess) return ErrorBadConfiguration;
    if (index >= products.size()) return ErrorNoMoreItems;
    if (!products[index].valid) return ErrorBadConfiguration;
    productCode = products[index].code;
    return ErrorSuccess;
}

std::string Property(const std::string& productCode, const std::string& property) {
    ProductRecord product;
    if (!Find(productCode, product)) return std::string();
    const auto value = product.properties.find(property);
    return value == product.properties.end() ? std::string() : value->second;
}

int FeatureState(const std::string& productCode, const std::string& feature) {
    ProductRecord product;
    if (!Find(productCode, product)) return InstallStateUnknown;
    const auto state = product.features.find(feature);
    return state == product.features.end() ? InstallStateUnknown : state->second;
}

namespace Detail {
std::uint64_t ReadsForTesting() { return reads.load(); }
}  // namespace Detail

}  // namespace Platform::InstalledProducts
