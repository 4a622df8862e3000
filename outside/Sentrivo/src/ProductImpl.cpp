#include "ProductImpl.h"

#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>

namespace Sentrivo {
namespace Detail {

ProductImpl::ProductImpl(std::string kind, std::wstring displayName, bool hasDefinitions,
                         boost::shared_ptr<const RecordedState::StateFile> state)
    : kind_(std::move(kind)),
      displayName_(std::move(displayName)),
      hasDefinitions_(hasDefinitions),
      state_(std::move(state)) {}

bool ProductImpl::Register() {
    return Record("register", [](nlohmann::json& entry) { entry["Registered"] = true; });
}

bool ProductImpl::Unregister() {
    return Record("unregister", [](nlohmann::json& entry) {
        entry["Registered"] = false;
        entry.erase("State");
        entry.erase("UpToDate");
    });
}

bool ProductImpl::SwitchOn(bool definitionsUpToDate) {
    return Record("switch on", [&](nlohmann::json& entry) {
        entry["State"] = "on";
        if (hasDefinitions_) entry["UpToDate"] = definitionsUpToDate;
    });
}

bool ProductImpl::SwitchOff() {
    return Record("switch off", [](nlohmann::json& entry) { entry["State"] = "off"; });
}

bool ProductImpl::Record(const char* operation, const std::function<void(nlohmann::json&)>& change) {
    try {
        state_->Update([&](nlohmann::json& document) {
            nlohmann::json& entry = document[kind_];
            if (!entry.is_object()) entry = nlohmann::json::object();
            entry["DisplayName"] = StringHelper::ToNarrow(displayName_);
            change(entry);
        });
        CORVANE_LOG(L"Sentrivo", Logger::LevelInfo,
                    StringHelper::ToWide(kind_) << L" " << StringHelper::ToWide(operation) << L" recorded");
        return true;
    } catch (const std::exception&) {
        CORVANE_LOG(L"Sentrivo", Logger::LevelError,
                    StringHelper::ToWide(kind_)
                        << L" " << StringHelper::ToWide(operation) << L" not recorded. "
                        << StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return false;
    }
}

}  // namespace Detail
}  // namespace Sentrivo
