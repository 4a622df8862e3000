#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneFeedback {

// Who asked for a form to be sent: the user the logs attachment is gathered for. Until the kernel says otherwise no
// user's logs go with the form.
struct Sender {
    std::uint32_t uid = static_cast<std::uint32_t>(-1);
    // Whether the service's own logs may go too (they name other users' files): root and administrators only.
    bool serviceLogs = false;
};

// One of the sender's own program logs, read by the sender's program as that user from the user's own folder and sent
// with the form (the service never reads a user's folders): its file name, the bytes sent (the whole file, or its
// last part), and the file's size.
struct ProgramLog {
    std::string name;
    std::string content;
    std::uint64_t size = 0;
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
    // The sender's own program logs for the attachment (with AttachLogs).
    virtual std::vector<ProgramLog> ProgramLogs() const = 0;
    virtual void ProgramLogs(const std::vector<ProgramLog>& value) = 0;
};

}  // namespace CorvaneFeedback
