#include "CorvaneCommon/ApplicationUpdaterHelper.h"

namespace CorvaneCommon {

std::wstring ApplicationUpdaterHelper::UpdaterProductName() { return L"CorvaneUpdater"; }

}  // namespace CorvaneCommon
