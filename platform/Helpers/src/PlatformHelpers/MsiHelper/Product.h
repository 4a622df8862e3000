#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include "MsiHelper/Version.h"
#include "PlatformInstalledProducts/InstalledProducts.h"

#include <cstdint>
#include <functional>
#include <string>

namespace MsiHelper {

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
