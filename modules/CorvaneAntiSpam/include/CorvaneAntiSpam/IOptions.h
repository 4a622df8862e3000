#pragma once

#include "CorvaneAntiSpam/ProtectionLevel.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneAntiSpam {

// The anti-spam settings.
//
// The operation the kernel called first keeps its place; the level follows it.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // Back to the first-run settings; throws as the level's setter does.
    virtual void Reset() = 0;

    // The stored level: Low for the engine's 0, High for its 9, Medium for anything else.
    virtual ProtectionLevel::Enum AggresivityLevel() = 0;
    // Applies the level to the engine (Medium is the engine's 4, High its 9, any other value its 0), stores it and
    // raises AggresivityLevelChanged with the level. A level the engine refuses, or one that cannot be stored (the
    // engine then goes back to the stored level), is logged and thrown to the caller with the reason (the latter as
    // CorvaneCommon::StoreWriteFailed); nothing is then stored or raised.
    virtual void AggresivityLevel(ProtectionLevel::Enum level) = 0;
};

}  // namespace CorvaneAntiSpam
