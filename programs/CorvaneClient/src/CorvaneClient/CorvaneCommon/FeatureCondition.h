#pragma once

#include <type_traits>
#include <utility>

namespace CorvaneCommon {

// One feature as the programs see it through its interface.
enum class FeatureCondition {
    // Not asked: no connection to it, or the service of this build has none.
    Unknown,
    NotInstalled,
    // Installed and not initialised: starting, or its engine could not start.
    NotStarted,
    On,
    Off,
};

namespace Detail {

template <class Client, class = void>
struct HasInstalled : std::false_type {};
template <class Client>
struct HasInstalled<Client, std::void_t<decltype(std::declval<Client&>().Installed())>> : std::true_type {};

}  // namespace Detail

// How a caller asks the feature-state question of an interface's client.
template <class Client>
struct FeatureQuestion {
    // The feature's getters: the interface's own, or those of a part it carries beside its main feature (the web
    // protection's parental control: ParentalControlInitialized, AdultContentDetectionEnabled).
    bool (Client::*initialized)() = &Client::Initialized;
    bool (Client::*enabled)() = &Client::Enabled;
    // Installed is asked first, unless the caller knows the answer already (a part of an installed feature) or
    // offers no installation (the tray's menu, whose switch a module the service lacks leaves greyed since it never
    // starts). An interface without Installed (gaming mode, the definitions scheduler) has nothing to install.
    bool askInstalled = true;
    // The setting is asked also of a feature that has not started, for a switch that shows it greyed.
    bool settingWhenNotStarted = false;
};

struct FeatureAnswer {
    FeatureCondition condition = FeatureCondition::Unknown;
    // The setting: that of a started feature (On), or of one that has not started when the question asked for it.
    bool enabled = false;
};

// The feature-state question, the one way every page and the tray ask it: installed, initialised, then enabled,
// each asked only when the answer before did not decide (one call when not installed, three when started). The
// condition is never Unknown: the caller holds the client. A remote failure passes to the caller, with nothing
// after the failed call asked.
template <class Client>
FeatureAnswer AskFeature(Client& client, const FeatureQuestion<Client>& question = {}) {
    FeatureAnswer answer;
    if constexpr (Detail::HasInstalled<Client>::value) {
        if (question.askInstalled && !client.Installed()) {
            answer.condition = FeatureCondition::NotInstalled;
            return answer;
        }
    }
    const bool started = (client.*question.initialized)();
    if (started || question.settingWhenNotStarted) answer.enabled = (client.*question.enabled)();
    answer.condition = !started         ? FeatureCondition::NotStarted
                       : answer.enabled ? FeatureCondition::On
                                        : FeatureCondition::Off;
    return answer;
}

}  // namespace CorvaneCommon
