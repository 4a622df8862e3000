#pragma once

#include "ItemRules.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

namespace Platform::Soap {
class Canceller;
}

namespace NoticeService::Wrapper {

// What the notice service announced. Members in the record's own order.
struct Notice {
    std::wstring Id;
    std::wstring Title;
    std::wstring Short;
    std::wstring DetailUrl;
};

// Asks the notice service (settings entry "notices") for the notice of the edition, language and version. An
// empty pointer when there is none, when the answer is incomplete or unfit to show (see IsComplete), and for
// every failure of the call (logged at 4000). `canceller` ends a call in progress from another thread.
boost::shared_ptr<Notice> GetNotice(int product, const std::wstring& language, const std::wstring& version,
                                    const std::shared_ptr<Platform::Soap::Canceller>& canceller = nullptr);

// The edition mapping, the completeness rule and the log form of texts are the ones the promotion client shares.
using CorvaneNotice::Detail::IsComplete;
using CorvaneNotice::Detail::LogSafe;
using CorvaneNotice::Detail::ProductOf;

}  // namespace NoticeService::Wrapper
