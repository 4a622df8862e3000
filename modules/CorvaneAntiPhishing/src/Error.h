#pragma once

#include <cstdint>
#include <string>

namespace CorvaneAntiPhishing {
namespace Error {

// The engine status's name ("BDONLINETHREATS_ERROR_INIT_REQUIRED"). A status the engine does not name is logged
// and gives an empty name.
std::wstring ToString(std::int32_t status);

}  // namespace Error
}  // namespace CorvaneAntiPhishing
