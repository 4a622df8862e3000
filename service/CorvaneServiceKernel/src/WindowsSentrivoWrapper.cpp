#include "WindowsSentrivoWrapper.h"

#include "CorvaneCommon/ComponentId.h"
#include "Logger/Log.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"
#include "WindowsSentrivoDbHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/io/quoted.hpp>

namespace CorvaneServiceKernel {

namespace {

const wchar_t* const Component = L"CorvaneServiceKernel";

bool Exists(const boost::filesystem::path& path) {
    boost::system::error_code error;
    return boost::filesystem::exists(path, error) && !error;
}

}  // namespace

void WindowsSentrivoWrapper::RegisterAV(const boost::filesystem::path& registrar) {
    const char* const function = "CorvaneServiceKernel::WindowsSentrivoWrapper::RegisterAV";
    if (!Exists(registrar)) {
        CORVANE_LOG_FUNCTION(
            Component, function, Logger::LevelError,
            L"registrator not found. path=" << boost::io::quoted(StringHelper::ToWide(registrar.string()), L'&'));
        return;
    }
    const auto engine = MsiHelper::Product::FindByName(
        CorvaneUpdaterKernel::ComponentId::ToString(CorvaneUpdaterKernel::ComponentId::AntimalwareEngine));
    if (!engine || !engine->IsFeatureInstalled(L"RealTimeProtection")) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"realtime is not installed. registration skipped.");
        return;
    }
    if (WindowsSentrivoDbHelper::IsProductRegistered(WscProduct::Antivirus)) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"antivirus already registered.");
        return;
    }
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"antivirus isn't registered. registering.");
    try {
        // The two registrations may run at the same time: the bridge changes its record under a lock.
        ProcessHelper::Process::Spawn(registrar, L"--install --av", false);
        ProcessHelper::Process::Spawn(registrar, L"--install --as", false);
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"antivirus registered. saving registration into db.");
        WindowsSentrivoDbHelper::SaveRegistration(WscProduct::Antivirus);
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"registration saved.");
    } catch (const std::exception&) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

void WindowsSentrivoWrapper::RegisterFW(const boost::filesystem::path& registrar) {
    const char* const function = "CorvaneServiceKernel::WindowsSentrivoWrapper::RegisterFW";
    if (!Exists(registrar)) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, L"registrator not found.");
        return;
    }
    if (!MsiHelper::Product::FindByName(
            CorvaneUpdaterKernel::ComponentId::ToString(CorvaneUpdaterKernel::ComponentId::FirewallEngine))) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"firewall is not installed. registration skipped.");
        return;
    }
    if (WindowsSentrivoDbHelper::IsProductRegistered(WscProduct::Firewall)) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"firewall already registered.");
        return;
    }
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"firewall isn't registered. registering.");
    try {
        ProcessHelper::Process::Spawn(registrar, L"--install --fw", false);
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"firewall registered. saving registration into db.");
        WindowsSentrivoDbHelper::SaveRegistration(WscProduct::Firewall);
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"registration saved.");
    } catch (const std::exception&) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

}  // namespace CorvaneServiceKernel
