#pragma once

#include <string>

namespace CorvaneCommon {

struct EmailValidatorTag {};

namespace Detail {

// The one check of an e-mail address the user types (the safe list, the support form, the tray's PIN pages):
// the whole text must be an address by the usual RFC 5322 expression. No state; for any thread.
template <class Tag>
class EmailValidator {
  public:
    // True when the whole text is an address. Never throws: a matcher failure is logged at 4000 and reads as
    // invalid. A text longer than the longest address the service keeps (254 characters) is invalid without
    // matching, so that a pasted text of any size never keeps the caller's thread busy.
    static bool Valid(const std::wstring& address);

    static constexpr std::size_t MaximumLength = 254;
};

extern template class EmailValidator<EmailValidatorTag>;

}  // namespace Detail
}  // namespace CorvaneCommon
