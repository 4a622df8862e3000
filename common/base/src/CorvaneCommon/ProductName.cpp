/*
 * Supplies the fixed folder names and joins them below a given folder.
 */
#include "CorvaneCommon/ProductName.h"

#include "StringHelper/StringHelper.h"

namespace CorvaneCommon {

std::wstring CompanyName() { return L"Tallomir"; }
std::wstring ProductFolderName() { return L"Corvane 11"; }

// Given "/data", the result is "/data/Tallomir/Corvane 11"; nothing is created on disk.
boost::filesystem::path DataFolderIn(const boost::filesystem::path& allUsersDataFolder) {
    return allUsersDataFolder / StringHelper::ToNarrow(CompanyName()) / StringHelper::ToNarrow(ProductFolderName());
}

}  // namespace CorvaneCommon
