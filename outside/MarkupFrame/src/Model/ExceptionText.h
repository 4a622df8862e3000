#pragma once

#include <string>

namespace MarkupFrame {
namespace Detail {

// The text of the exception being handled (inside a catch block): boost's diagnostic information for the
// suite's exceptions (function, file, line and attached values), what() for other standard exceptions.
std::string CurrentExceptionText();

}  // namespace Detail
}  // namespace MarkupFrame
