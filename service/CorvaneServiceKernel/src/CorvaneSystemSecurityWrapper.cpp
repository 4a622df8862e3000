#include "CorvaneSystemSecurityWrapper.h"

#include "CorvaneCommon/ComponentId.h"
#include "CorvaneSystemSecurity/IWindowsDefender.h"
#include "CorvaneSystemSecurity/IWindowsFirewall.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "ServiceProgramFolder.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <fcntl.h>
#include <unistd.h>

namespace CorvaneServiceKernel {

namespace {

const wchar_t* const Component = L"CorvaneServiceKernel";

bool Exists(const boost::filesystem::path& path) {
    boost::system::error_code error;
    return !path.empty() && boost::filesystem::exists(path, error) && !error;
}

boost::filesystem::path MarkerPath(const char* function, const char* name) {
    try {
        return CorvaneCommon::DataFolder() / "Options" / name;
    } catch (const std::exception&) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return boost::filesystem::path();
    }
}

bool IsInstalled(CorvaneUpdaterKernel::ComponentId::Enum component, const wchar_t* feature) {
    const auto product = MsiHelper::Product::FindByName(CorvaneUpdaterKernel::ComponentId::ToString(component));
    return product && (!feature || product->IsFeatureInstalled(feature));
}

// The switch-off both operations share; Interface is the protection's object, made by the named export.
template <class Interface>
void Disable(const char* function, CorvaneUpdaterKernel::ComponentId::Enum component, const wchar_t* feature,
             boost::filesystem::path (*markerPath)(), const wchar_t* message, const char* create) {
    const boost::shared_ptr<DllHelper::Dll> library = CorvaneSystemSecurityWrapper::LoadCorvaneSystemSecurityLibrary();
    if (!library) return;
    if (!IsInstalled(component, feature)) return;
    if (Exists(markerPath())) return;
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelDebug, message);
    try {
        boost::intrusive_ptr<Interface> protection;
        {
            const DllHelper::Detail::DllFunction<boost::intrusive_ptr<Interface>()> make(library, create);
            protection = make();
        }
        if (!protection) return;
        protection->Enable(false);
        CorvaneSystemSecurityWrapper::CreateMarkerFile(markerPath());
    } catch (const std::exception&) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
    // The object is gone before the library goes.
}

}  // namespace

void CorvaneSystemSecurityWrapper::DisableWindowsDefender() {
    Disable<CorvaneSystemSecurity::IWindowsDefender>(
        "CorvaneServiceKernel::CorvaneSystemSecurityWrapper::DisableWindowsDefender",
        CorvaneUpdaterKernel::ComponentId::AntimalwareEngine, L"RealTimeProtection",
        &WindowsDefenderDisabledByCorvaneFilePath, L"disabling windows defender", "CreateWindowsDefender");
}

void CorvaneSystemSecurityWrapper::DisableWindowsFirewall() {
    Disable<CorvaneSystemSecurity::IWindowsFirewall>(
        "CorvaneServiceKernel::CorvaneSystemSecurityWrapper::DisableWindowsFirewall",
        CorvaneUpdaterKernel::ComponentId::FirewallEngine, nullptr, &WindowsFirewallDisabledByCorvaneFilePath,
        L"disabling windows firewall", "CreateWindowsFirewall");
}

boost::shared_ptr<DllHelper::Dll> CorvaneSystemSecurityWrapper::LoadCorvaneSystemSecurityLibrary() {
    try {
        return boost::make_shared<DllHelper::Dll>(ServiceProgramFolder() / "CorvaneSystemSecurity.dll");
    } catch (const std::exception&) {
        CORVANE_LOG_FUNCTION(
            Component, "CorvaneServiceKernel::CorvaneSystemSecurityWrapper::LoadCorvaneSystemSecurityLibrary",
            Logger::LevelError, StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return boost::shared_ptr<DllHelper::Dll>();
    }
}

boost::filesystem::path CorvaneSystemSecurityWrapper::WindowsDefenderDisabledByCorvaneFilePath() {
    return MarkerPath("CorvaneServiceKernel::CorvaneSystemSecurityWrapper::WindowsDefenderDisabledByCorvaneFilePath",
                      "wdd");
}

boost::filesystem::path CorvaneSystemSecurityWrapper::WindowsFirewallDisabledByCorvaneFilePath() {
    return MarkerPath("CorvaneServiceKernel::CorvaneSystemSecurityWrapper::WindowsFirewallDisabledByCorvaneFilePath",
                      "wfd");
}

void CorvaneSystemSecurityWrapper::CreateMarkerFile(const boost::filesystem::path& path) {
    if (path.empty()) return;
    boost::system::error_code error;
    if (!boost::filesystem::exists(path.parent_path(), error) || error)
        boost::filesystem::create_directories(path.parent_path(), error);
    const int marker = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (marker >= 0) ::close(marker);
}

}  // namespace CorvaneServiceKernel
