#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcIncompatibles.h"

namespace CorvaneCommon {
namespace Detail {

struct IncompatiblesCallBackImplTag {};

// The callback object of `IRpcIncompatiblesSignal`, which declares no callback: every call on it fails as an
// undeclared id.
template <class Tag>
class IncompatiblesServerCallBackImpl : public CallBackBase {};

typedef IncompatiblesServerCallBackImpl<IncompatiblesCallBackImplTag> IncompatiblesServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
