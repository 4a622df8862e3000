/*
 * Keeps one support form in memory as plain values: setters copy what they are given, getters
 * return copies, and nothing is checked or locked. The caller should therefore finish filling the
 * form before handing it to Send, whose worker reads it from another thread.
 */
#pragma once

#include "CorvaneFeedback/IFeedback.h"

namespace CorvaneFeedback {
namespace Detail {

class FeedbackImpl : public IFeedback {
  public:
    std::wstring UserName() const override { return userName_; }
    void UserName(const std::wstring& value) override { userName_ = value; }
    std::wstring Email() const override { return email_; }
    void Email(const std::wstring& value) override { email_ = value; }
    std::int32_t ProblemType() const override { return problemType_; }
    void ProblemType(std::int32_t value) override { problemType_ = value; }
    std::wstring Description() const override { return description_; }
    void Description(const std::wstring& value) override { description_ = value; }
    std::int32_t Product() const override { return product_; }
    void Product(std::int32_t value) override { product_ = value; }
    std::wstring ProductVersion() const override { return productVersion_; }
    void ProductVersion(const std::wstring& value) override { productVersion_ = value; }
    bool AttachLogs() const override { return attachLogs_; }
    void AttachLogs(bool value) override { attachLogs_ = value; }
    // The type is written with its namespace because, inside the class, the bare name Sender means
    // these member functions.
    CorvaneFeedback::Sender Sender() const override { return sender_; }
    void Sender(const CorvaneFeedback::Sender& value) override { sender_ = value; }
    std::vector<ProgramLog> ProgramLogs() const override { return programLogs_; }
    void ProgramLogs(const std::vector<ProgramLog>& value) override { programLogs_ = value; }

  private:
    std::wstring userName_;
    std::wstring email_;
    std::wstring description_;
    std::wstring productVersion_;
    // CategoryOf has no case for 1, so an unset problem type is sent as Other.
    std::int32_t problemType_ = 1;
    // Likewise ProductOf turns 1 into Lite.
    std::int32_t product_ = 1;
    bool attachLogs_ = false;
    CorvaneFeedback::Sender sender_;
    std::vector<ProgramLog> programLogs_;
};

}  // namespace Detail
}  // namespace CorvaneFeedback
