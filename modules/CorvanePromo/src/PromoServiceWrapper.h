#pragma once

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

namespace Platform::Soap {
class Canceller;
}

namespace PromoService::Wrapper {

// What the promotion service announced. Members in the same order as the notice record's.
struct Promo {
    std::wstring Id;
    std::wstring Title;
    std::wstring Short;
    std::wstring DetailUrl;
};

// Asks the promotion service (settings entry "promotions") for the promotion of the edition, language and version.
// An empty pointer when there is none, when the answer is incomplete or unfit to show (the notice client's rule),
// and for every failure of the call (logged at 4000 with the call's status). `canceller` ends a call in progress
// from another thread.
boost::shared_ptr<Promo> GetPromo(int product, const std::wstring& language, const std::wstring& version,
                                  const std::shared_ptr<Platform::Soap::Canceller>& canceller = nullptr);

}  // namespace PromoService::Wrapper
