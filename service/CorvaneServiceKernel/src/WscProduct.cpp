#include "WscProduct.h"

namespace CorvaneServiceKernel {

std::wstring WscProduct::ToString(Enum value) {
    switch (value) {
        case Antivirus:
            return L"Antivirus";
        case Firewall:
            return L"Firewall";
    }
    return std::wstring();
}

}  // namespace CorvaneServiceKernel
