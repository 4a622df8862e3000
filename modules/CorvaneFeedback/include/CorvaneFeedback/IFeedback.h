#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>

namespace CorvaneFeedback {

// Who asked for a form to be sent: the user the logs attachment is gathered for. Until the kernel says otherwise no
// user's logs go with the form.
struct Sender {
    std::uint32_t uid = static_cast<std::uint32_t>(-1);
    // Whether the service's own logs may go too (they name other users' files): root and administrators only.
    bool serviceLogs = false;
};

// One support form: a plain value holder that checks nothing.
class CORVANE_VISIBLE IFeedback : public DllHelper::IDllObject {
  public:
    virtual std::wstring UserName() const = 0;
    virtual void UserName(const std::wstring& value) = 0;
    virtual std::wstring Email() const = 0;
    virtual void Email(const std::wstring& value) = 0;
    virtual std::int32_t ProblemType() const = 0;
    virtual void ProblemType(std::int32_t value) = 0;
    virtual std::wstring Description() const = 0;
    virtual void Description(const std::wstring& value) = 0;
    virtual std::int32_t Product() const = 0;
    virtual void Product(std::int32_t value) = 0;
    virtual std::wstring ProductVersion() const = 0;
    virtual void ProductVersion(const std::wstring& value) = 0;
    virtual bool AttachLogs() const = 0;
    virtual void AttachLogs(bool value) = 0;
    virtual CorvaneFeedback::Sender Sender() const = 0;
    virtual void Sender(const CorvaneFeedback::Sender& value) = 0;
};

}  // namespace CorvaneFeedback
