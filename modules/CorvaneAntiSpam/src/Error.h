#pragma once

#include <cstdint>
#include <string>

// The engine's result codes: their names, and the check that turns a failure into an exception.
namespace CorvaneAntiSpam {
namespace Error {

// The code's name ("BDANTISPAM_ERROR_FILE_ACCESS"); "unknown" for a code the engine does not name.
std::string ToString(std::int32_t code);

// Throw ExceptionHelper::Exception for any code other than 0: its message is the code's name, or the text
// immediately followed by it (the caller ends its text with ". ").
void CheckErrors(std::int32_t code);
void CheckErrors(std::int32_t code, const std::string& text);

}  // namespace Error
}  // namespace CorvaneAntiSpam
