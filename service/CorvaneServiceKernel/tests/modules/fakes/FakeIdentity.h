#pragma once

#include "CorvaneCommon/Visibility.h"

#include <string>

namespace Fake {

// Every fake director also is one of these, so that a fake receiving a collaborator can tell the test which
// module it was given. Visible, so the cross-cast works between libraries.
class CORVANE_VISIBLE IFakeIdentity {
  public:
    virtual const char* FakeModuleName() const = 0;

  protected:
    ~IFakeIdentity() = default;
};

// "empty", the module's name, or "foreign" for a director that no fake made.
template <class Pointer>
std::string Describe(const Pointer& director) {
    if (!director) return "empty";
    const IFakeIdentity* identity = dynamic_cast<const IFakeIdentity*>(director.get());
    return identity ? identity->FakeModuleName() : "foreign";
}

}  // namespace Fake

namespace Fake {

// Fake directors of modules with signals fire them when a test asks, on the test's thread, as the module's own
// thread would: "ComponentUpdated", "NoUpdate" (component type, location), "Done", "ResetStarted", "Resetting",
// "ResetFinished", "NewDay", "Enabled" (first: the new state), "DefinitionsOutOfDate". A name the module does not
// know is ignored.
class CORVANE_VISIBLE IFakeSignalSource {
  public:
    virtual void FireForTesting(const std::string& signal, int first, int second) = 0;

  protected:
    ~IFakeSignalSource() = default;
};

// Fires the director's signal; false when the director is no fake with signals.
template <class Pointer>
bool Fire(const Pointer& director, const std::string& signal, int first = 0, int second = 0) {
    IFakeSignalSource* source = director ? dynamic_cast<IFakeSignalSource*>(director.get()) : nullptr;
    if (!source) return false;
    source->FireForTesting(signal, first, second);
    return true;
}

}  // namespace Fake
