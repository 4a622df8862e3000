#pragma once

#include "DllHelper/Dll.h"
#include "VendorSdk/Antispam.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace CorvaneAntiSpam {
namespace Detail {

typedef boost::shared_ptr<DllHelper::Dll> LibraryPtr;
typedef boost::weak_ptr<DllHelper::Dll> LibraryWeakPtr;

typedef DllHelper::Detail::DllFunction<BDAntispamSDK_Initialize_t, 1> InitializeFunction;
typedef DllHelper::Detail::DllFunction<BDAntispamSDK_Uninitialize_t, 1> UninitializeFunction;
typedef DllHelper::Detail::DllFunction<BDAntispamSDK_ScanPath_t, 1> ScanPathFunction;
typedef DllHelper::Detail::DllFunction<BDAntispamSDK_ScanBuffer_t, 1> ScanBufferFunction;
typedef DllHelper::Detail::DllFunction<BDAntispamSDK_Alloc_t, 1> AllocFunction;
typedef DllHelper::Detail::DllFunction<BDAntispamSDK_Free_t, 1> FreeFunction;
typedef DllHelper::Detail::DllFunction<BDAntispamSDK_SetSettings_t, 1> SetSettingsFunction;

}  // namespace Detail
}  // namespace CorvaneAntiSpam
