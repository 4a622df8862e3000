#include "GzfltService.h"

#include "CorvaneCommon/ComponentId.h"
#include "Log.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "PlatformRegistry/Registry.h"
#include "StringHelper/StringHelper.h"

#include <cerrno>
#include <cstdint>
#include <utility>

namespace CorvaneRealTimeProtection {
namespace Detail {

namespace {

using Platform::Registry::Value;

const wchar_t* const ServiceKey = L"SYSTEM\\CurrentControlSet\\Services\\gzflt";
const wchar_t* const InstancesKey = L"SYSTEM\\CurrentControlSet\\services\\gzflt\\Instances";
const wchar_t* const InstanceKey = L"SYSTEM\\CurrentControlSet\\services\\gzflt\\Instances\\gzflt Instance";
const wchar_t* const ParametersKey = L"SYSTEM\\CurrentControlSet\\Services\\gzflt\\Parameters";

// The system's code for a service that exists already.
constexpr int ServiceExists = 1073;

// The service as the registry holds one: a file-system driver started on demand, with normal error control,
// after the filter manager.
constexpr std::uint32_t FileSystemDriver = 2;
constexpr std::uint32_t DemandStart = 3;
constexpr std::uint32_t NormalErrorControl = 1;

struct Step {
    const wchar_t* key;
    const wchar_t* name;  // null: the key alone
    Value value;
    // A list the administrator may have filled: written only where there is none.
    bool keepExisting;
    const wchar_t* failure;
};

}  // namespace

boost::filesystem::path GzfltDriverPath() {
    const auto engine = MsiHelper::Product::FindByName(
        CorvaneUpdaterKernel::ComponentId::ToString(CorvaneUpdaterKernel::ComponentId::AntimalwareEngine));
    if (!engine || !engine->IsFeatureInstalled(L"RealTimeProtection")) return {};
    return engine->InstallLocation() / "gzflt.sys";
}

void CreateGzfltService() {
    CORVANE_RTP_LOG(Logger::LevelInfo, L"CreateGzfltService");
    const boost::filesystem::path driver = GzfltDriverPath();
    if (driver.empty()) return;
    Platform::Registry::Store store;
    if (const int error = store.Open()) {
        CORVANE_RTP_LOG(Logger::LevelError, L"Couldn't OpenSCManager. Error=" << error);
        return;
    }
    Value existing;
    int error = store.GetValue(ServiceKey, L"ImagePath", existing);
    if (error == 0) error = ServiceExists;
    if (error == ENOENT) {
        error = store.CreateKey(ServiceKey);
        // The image path last: a service without it counts as not made, so a failed creation is tried again.
        const std::pair<const wchar_t*, Value> values[] = {
            {L"Type", Value::Dword(FileSystemDriver)},
            {L"Start", Value::Dword(DemandStart)},
            {L"ErrorControl", Value::Dword(NormalErrorControl)},
            {L"DependOnService", Value::MultiString({L"FltMgr"})},
            {L"ImagePath", Value::String(StringHelper::ToWide(driver.string()))},
        };
        for (const auto& [name, value] : values)
            if (error == 0) error = store.SetValue(ServiceKey, name, value);
    }
    if (error != 0) {
        CORVANE_RTP_LOG(Logger::LevelError, L"Couldn't create gzflt service. Error=" << error);
        return;
    }
    CORVANE_RTP_LOG(Logger::LevelInfo, L"Gzflt service created successfully");
}

void WriteGzfltRegistryData() {
    const Value none = Value::MultiString({});
    const Step steps[] = {
        {L"SYSTEM\\gzflt", nullptr, {}, false, L"Couldn't create gzflt key"},
        {InstancesKey, L"DefaultInstance", Value::String(L"gzflt Instance"), false,
         L"Couldn't save gzflt instances default instance"},
        {InstanceKey, L"Altitude", Value::String(L"320820"), false, L"Couldn't save gzflt instance altitude"},
        {InstanceKey, L"Flags", Value::Dword(0), false, L"Couldn't save gzflt instance flags"},
        {ParametersKey, L"FsSp", none, true, L"Couldn't save gzflt parameters FsSp"},
        {ParametersKey, L"RegSpR", none, true, L"Couldn't save gzflt parameters RegSpR"},
        {ParametersKey, L"RegSpNR", none, true, L"Couldn't save gzflt parameters RegSpNR"},
        {ParametersKey, L"ProcSp", none, true, L"Couldn't save gzflt parameters ProcSp"},
        {ParametersKey, L"ESProc", none, true, L"Couldn't save gzflt parameters ESProc"},
        {ParametersKey, L"ESFFProc", none, true, L"Couldn't save gzflt parameters ESFFProc"},
        {ParametersKey, L"ESFRProc", none, true, L"Couldn't save gzflt parameters ESFRProc"},
        {ParametersKey, L"ESFPProc", none, true, L"Couldn't save gzflt parameters ESFPProc"},
        {ParametersKey, L"PProcSp", none, true, L"Couldn't save gzflt parameters PProcSp"},
    };
    Platform::Registry::Store store;
    const int opened = store.Open();
    for (const Step& step : steps) {
        int error = opened != 0 ? opened : store.CreateKey(step.key);
        if (error == 0 && step.name) {
            Value existing;
            if (step.keepExisting) error = store.GetValue(step.key, step.name, existing);
            if (!step.keepExisting || error == ENOENT) error = store.SetValue(step.key, step.name, step.value);
        }
        if (error != 0) CORVANE_RTP_LOG(Logger::LevelError, step.failure);
    }
}

std::vector<std::wstring> ReadExcludedPrograms() {
    Platform::Registry::Store store;
    Value programs;
    if (store.Open() != 0 || store.GetValue(ParametersKey, L"ESProc", programs) != 0 ||
        programs.type != Platform::Registry::ValueType::MultiString)
        return {};
    return programs.Texts();
}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
