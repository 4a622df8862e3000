/*
 * Looks up an installed product and answers questions about it. The two public finders each build
 * a predicate over a record's properties and hand it to Find, which reads the product list and
 * returns the first match. The resulting object holds just the product's code, and its getters
 * query Platform::InstalledProducts with that code on every call.
 */
#include "PlatformHelpers/MsiHelper/Product.h"

#include "PlatformInstalledProducts/InstalledProducts.h"
#include "StringHelper/StringHelper.h"

#include <boost/thread/thread.hpp>

#include <algorithm>

namespace MsiHelper {

namespace {

// Products looked at by one lookup at most.
constexpr std::uint32_t MaximumProductIndex = 100000;

}  // namespace

boost::shared_ptr<Product> Product::FindByName(const std::wstring& name) {
    const std::string wanted = StringHelper::ToNarrow(name);
    return Find([&](const Platform::InstalledProducts::ProductRecord& product) {
        const auto found = product.properties.find("ProductName");
        return found != product.properties.end() && found->second == wanted;
    });
}

boost::shared_ptr<Product> Product::FindByUpgradeCode(const std::wstring& upgradeCode) {
    // 38 is 32 hexadecimal digits, 4 hyphens and 2 braces. Only the length is tested here; the
    // comparison below is exact, so letter case counts.
    if (upgradeCode.size() != 38) return boost::shared_ptr<Product>();
    const std::string wanted = StringHelper::ToNarrow(upgradeCode);
    // Capturing by reference is sound because Find runs the predicate only before it returns.
    return Find([&](const Platform::InstalledProducts::ProductRecord& product) {
        const auto found = product.properties.find("UpgradeCode");
        return found != product.properties.end() && found->second == wanted;
    });
}

// The data is read once per lookup: a store that cannot be read ends it at once, an entry without a code is
// passed over.
boost::shared_ptr<Product> Product::Find(
    const std::function<bool(const Platform::InstalledProducts::ProductRecord&)>& matches) {
    std::vector<Platform::InstalledProducts::ProductRecord> products;
    if (Platform::InstalledProducts::ReadProducts(products) != Platform::InstalledProducts::ErrorSuccess)
        return boost::shared_ptr<Product>();
    const std::size_t count = std::min<std::size_t>(products.size(), MaximumProductIndex);
    for (std::size_t index = 0; index < count; ++index) {
        // An interruption requested for this thread leaves the lookup here as
        // boost::thread_interrupted, not as an empty result.
        boost::this_thread::interruption_point();
        // The valid test comes first, so a predicate never sees an entry that is passed over.
        if (products[index].valid && matches(products[index]))
            return boost::shared_ptr<Product>(new Product(products[index].code));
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

// The return type is qualified because inside the class plain Version names this method.
MsiHelper::Version Product::Version() const { return MsiHelper::Version::FromString(Property(L"VersionString")); }

bool Product::IsFeatureInstalled(const std::wstring& feature) const {
    return Platform::InstalledProducts::FeatureState(code_, StringHelper::ToNarrow(feature)) ==
           Platform::InstalledProducts::InstallStateLocal;
}

}  // namespace MsiHelper
