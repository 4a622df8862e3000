/*
 * Looks up installed products by walking the platform's product list index by index until it
 * reports no more items. A match is returned as a Product that holds just the product code, so
 * each later question about it reads the store again. Text is converted between wide and narrow at
 * this border, and version text is parsed into four 16-bit parts that compare as one number.
 */
#include "MsiHelper/Product.h"

#include "Platform/InstalledProducts.h"
#include "StringHelper/StringHelper.h"

#include <boost/thread/thread.hpp>

#include <sstream>

namespace MsiHelper {

namespace {

// An installed-product store that keeps failing for every index must not keep the caller forever.
constexpr std::uint32_t MaximumProductIndex = 100000;

}  // namespace

std::uint64_t Version::Value() const {
    return (static_cast<std::uint64_t>(major) << 48) | (static_cast<std::uint64_t>(minor) << 32) |
           (static_cast<std::uint64_t>(build) << 16) | revision;
}

std::wstring Version::ToString(const Version& version) {
    std::wostringstream text;
    text << version.major << L'.' << version.minor << L'.' << version.build << L'.' << version.revision;
    return text.str();
}

Version Version::FromString(const std::wstring& text) {
    Version version;
    std::wistringstream stream(text);
    std::uint16_t* parts[] = {&version.major, &version.minor, &version.build, &version.revision};
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) stream.get();  // one separator character, whatever it is
        unsigned long value = 0;
        // For "11,12" the third read fails at the end of the text, leaving 11.12.0.0.
        if (!(stream >> value)) break;
        *parts[i] = static_cast<std::uint16_t>(value);
    }
    return version;
}

boost::shared_ptr<Product> Product::FindByName(const std::wstring& name) {
    for (std::uint32_t index = 0; index < MaximumProductIndex; ++index) {
        std::string code;
        const std::uint32_t result = Platform::InstalledProducts::EnumerateProduct(index, code);
        if (result == Platform::InstalledProducts::ErrorNoMoreItems) break;
        // An entry that fails to read is skipped, so one bad record does not hide the products
        // after it.
        if (result != Platform::InstalledProducts::ErrorSuccess) continue;
        boost::this_thread::interruption_point();
        const Product product(code);
        if (product.Property(L"ProductName") == name) return boost::shared_ptr<Product>(new Product(code));
    }
    return boost::shared_ptr<Product>();
}

boost::shared_ptr<Product> Product::FindByUpgradeCode(const std::wstring& upgradeCode) {
    // 38 is 32 hex digits, four hyphens and two braces. The check also keeps an empty text from
    // matching a product without an upgrade code.
    if (upgradeCode.size() != 38) return boost::shared_ptr<Product>();
    const std::string wanted = StringHelper::ToNarrow(upgradeCode);
    for (std::uint32_t index = 0; index < MaximumProductIndex; ++index) {
        std::string code;
        const std::uint32_t result = Platform::InstalledProducts::EnumerateProduct(index, code);
        if (result == Platform::InstalledProducts::ErrorNoMoreItems) break;
        if (result != Platform::InstalledProducts::ErrorSuccess) continue;
        if (Platform::InstalledProducts::Property(code, "UpgradeCode") == wanted)
            return boost::shared_ptr<Product>(new Product(code));
    }
    return boost::shared_ptr<Product>();
}

std::wstring Product::Property(const std::wstring& name) const {
    return StringHelper::ToWide(Platform::InstalledProducts::Property(code_, StringHelper::ToNarrow(name)));
}

std::wstring Product::InstallDate() const { return Property(L"InstallDate"); }

boost::filesystem::path Product::InstallLocation() const {
    return StringHelper::ToNarrow(Property(L"InstallLocation"));
}

// The struct's name is qualified because inside Product this method hides it.
MsiHelper::Version Product::Version() const { return MsiHelper::Version::FromString(Property(L"VersionString")); }

bool Product::IsFeatureInstalled(const std::wstring& feature) const {
    return Platform::InstalledProducts::FeatureState(code_, StringHelper::ToNarrow(feature)) ==
           Platform::InstalledProducts::InstallStateLocal;
}

}  // namespace MsiHelper
