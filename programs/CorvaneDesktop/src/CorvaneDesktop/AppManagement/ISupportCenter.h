#pragma once

namespace CorvaneDesktop {
namespace View {

// The support form page, as far as the shell uses it; ClearForm empties the form. For the user-interface loop's thread
// only.
class ISupportCenter {
  public:
    virtual ~ISupportCenter() = default;

    virtual void ClearForm() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
