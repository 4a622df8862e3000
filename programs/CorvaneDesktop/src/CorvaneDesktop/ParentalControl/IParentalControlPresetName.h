#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class IParentalControlPresetNameBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IParentalControlPresetNameBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectCloseClicked(const Slot& slot) = 0;
};

// The light box in which the user types a preset's name, for a new preset (Add) or the shown one (Rename). It only
// collects the name: each opener checks it, calls the service and closes the box, and acts only on a submit of its
// own scenario. Its scenario and text stay between openings. For the user-interface loop's thread only.
class IParentalControlPresetName : public IParentalControlPresetNameBase {
  public:
    struct Scenario {
        enum Enum : std::int32_t { Add = 0, Rename = 1 };
    };
    typedef boost::function<void(Scenario::Enum)> SubmittedSlot;

    virtual Scenario::Enum GetScenario() = 0;
    // Only the scenario changes.
    virtual void SetScenario(Scenario::Enum scenario) = 0;
    // A submit click, with the scenario the box was opened for.
    virtual boost::signals2::connection ConnectSubmitted(const SubmittedSlot& slot) = 0;
    // The input emptied, the submit button disabled.
    virtual void Clear() = 0;
    // The input holds the name; the submit button is usable unless the name is empty.
    virtual void Name(const std::wstring& name) = 0;
    // The input's text as typed; empty before the page has loaded.
    virtual std::wstring Name() = 0;
    // The scenario set and the name marked valid.
    virtual void Prepare(Scenario::Enum scenario) = 0;
    // The name marked invalid (the page shows why).
    virtual void SetInvalid() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
