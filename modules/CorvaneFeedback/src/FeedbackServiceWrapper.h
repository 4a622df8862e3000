#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Soap {
class Canceller;
}

namespace FeedbackService {

// One support form as the feedback service receives it (settings entry "feedback"). The request copies the
// strings and points at AttachmentContent, so the object outlives the call.
struct Wrapper {
    std::wstring Email;
    std::wstring UserName;
    std::wstring Description;
    std::wstring ProductVersion;
    std::int32_t Product = 0;
    std::int32_t ProblemType = 0;
    std::wstring AttachmentName;
    std::vector<unsigned char> AttachmentContent;

    // Sends the form. True only when the service answered that it was sent; every failure is logged (never with
    // the form's texts) and gives false. `status`, when given, receives the call's status (0 when the exchange
    // succeeded, Platform::Soap::Cancelled when `canceller` ended it).
    bool SendFeedback(const std::shared_ptr<Platform::Soap::Canceller>& canceller = nullptr,
                      int* status = nullptr) const;
};

// The service's category for a form's problem type: 2 Installation, 3 Performance, 4 Email, 5 BlockWebsite,
// 6 Features, 7 Browser, anything else Other.
int CategoryOf(std::int32_t problemType);

// The service's product value for a product code: 2, 3, 4 are Home, Plus, Max; anything else is Lite.
int ProductOf(std::int32_t product);

}  // namespace FeedbackService
