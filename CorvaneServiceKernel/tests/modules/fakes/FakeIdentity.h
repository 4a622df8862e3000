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
