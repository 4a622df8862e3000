#pragma once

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

// The service's product name text for an edition code: 2, 3, 4 are Home, Plus, Max; anything else is Lite.
int ProductOf(int product);

// Whether an announced item may reach the programs: every member present, an Id of at most 64 characters, Title
// and Short of at most 1,024, and a DetailUrl that is an http or https URL of at most 2,048 characters without
// white space or control characters (the desktop opens it).
bool IsComplete(const std::wstring& id, const std::wstring& title, const std::wstring& shortText,
                const std::wstring& detailUrl);

// Text from the service made fit for the log: control characters removed, cut to 200 characters.
std::wstring LogSafe(const std::wstring& text);

}  // namespace NoticeService::Wrapper
