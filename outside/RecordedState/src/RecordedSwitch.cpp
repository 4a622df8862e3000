#include "RecordedState/RecordedSwitch.h"

#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"

#include <boost/thread/lock_guard.hpp>

#include <exception>
#include <utility>

namespace RecordedState {

RecordedSwitch::RecordedSwitch(std::wstring component, const std::string& fileName, std::string key, bool initial)
    : component_(component), state_(std::move(component), fileName), key_(std::move(key)), initial_(initial) {}

bool RecordedSwitch::ValueIn(const nlohmann::json& document) const {
    const auto found = document.find(key_);
    return found != document.end() && found->is_boolean() ? found->get<bool>() : initial_;
}

bool RecordedSwitch::Value() const {
    try {
        return ValueIn(state_.Read());
    } catch (const std::exception& error) {
        CORVANE_LOG(component_, Logger::LevelError, StringHelper::ToWide(error.what()));
        return initial_;
    }
}

void RecordedSwitch::Set(bool value, const std::function<void(bool)>& changed) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    bool before = value;
    try {
        state_.Update([&](nlohmann::json& document) {
            before = ValueIn(document);
            document[key_] = value;
        });
    } catch (const std::exception& error) {
        CORVANE_LOG(component_, Logger::LevelError, StringHelper::ToWide(error.what()));
        throw CorvaneCommon::StoreWriteFailed("the switch could not be stored", error);
    }
    if (before != value) changed(value);
}

}  // namespace RecordedState
