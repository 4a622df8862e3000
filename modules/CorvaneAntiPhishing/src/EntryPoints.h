#pragma once

#include "DllHelper/Dll.h"
#include "VendorSdk/OnlineThreats.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneAntiPhishing {
namespace Detail {

typedef boost::shared_ptr<DllHelper::Dll> LibraryPtr;

typedef DllHelper::Detail::DllFunction<BDOnlineThreats_Initialize_t, 1> InitializeFunction;
typedef DllHelper::Detail::DllFunction<BDOnlineThreats_Uninitialize_t, 1> UninitializeFunction;
typedef DllHelper::Detail::DllFunction<BDOnlineThreats_ScanPath_t, 1> ScanPathFunction;
typedef DllHelper::Detail::DllFunction<BDOnlineThreats_ScanBuffer_t, 1> ScanBufferFunction;

}  // namespace Detail
}  // namespace CorvaneAntiPhishing
