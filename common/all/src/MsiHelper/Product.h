#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include "Platform/InstalledProducts.h"

#include <cstdint>
#include <functional>
#include <string>

namespace MsiHelper {

// A four-part version, held so that read as one 64-bit number the major part is the highest 16 bits.
struct Version {
    std::uint16_t revision = 0;
    std::uint16_t build = 0;
    std::uint16_t minor = 0;
    std::uint16_t major = 0;

    std::uint64_t Value() const;
    bool operator==(const Version& other) const { return Value() == other.Value(); }
    bool operator!=(const Version& other) const { return Value() != other.Value(); }
    bool operator<(const Version& other) const { return Value() < other.Value(); }
    bool operator>(const Version& other) const { return Value() > other.Value(); }

    // "major.minor.build.revision" in decimal.
    static std::wstring ToString(const Version& version);
    // Reads four numbers separated by single characters ("11,12,945,9202" or "1.0.45.3"); a part that cannot
    // be read is 0, as are those after it.
    static Version FromString(const std::wstring& text);
};

// One installed product, found by name in the installed-product data.
class Product {
  public:
    // The first product whose "ProductName" equals the name exactly (case-sensitive); empty when none, and
    // when the data cannot be read. One thread interruption point per product looked at.
    static boost::shared_ptr<Product> FindByName(const std::wstring& name);
    // Only a code of exactly 38 characters (a GUID in braces) is looked up.
    static boost::shared_ptr<Product> FindByUpgradeCode(const std::wstring& upgradeCode);

    // A product property; empty text when empty, unknown or unreadable.
    std::wstring Property(const std::wstring& name) const;
    std::wstring InstallDate() const;
    boost::filesystem::path InstallLocation() const;
    MsiHelper::Version Version() const;
    // True only when the feature is installed locally.
    bool IsFeatureInstalled(const std::wstring& feature) const;

    const std::string& Code() const { return code_; }

  private:
    explicit Product(std::string code) : code_(std::move(code)) {}
    static boost::shared_ptr<Product> Find(
        const std::function<bool(const Platform::InstalledProducts::ProductRecord&)>& matches);
    std::string code_;
};

}  // namespace MsiHelper
