#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneParentalControl/ExcludeUrl.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneParentalControl {

// The addresses a preset does not filter. An entry covers its host and every sub-domain of it. Entries keep the order
// they were added in; each gets an id of its own that is never reused.
class CORVANE_VISIBLE IExcludeUrls : public DllHelper::IDllObject {
  public:
    virtual std::uint64_t Count() = 0;
    // Appends up to `count` entries from position `offset` to `urls`; nothing for an offset past the end.
    virtual void Query(std::uint64_t offset, std::uint64_t count, std::vector<ExcludeUrl>& urls) = 0;
    // Adds the addresses not yet listed; an empty one is refused with ExceptionHelper::Exception and nothing is added.
    virtual void Add(const std::vector<std::wstring>& urls) = 0;
    // Removes the entries with these ids; unknown ids are ignored.
    virtual void Delete(const std::vector<std::uint64_t>& ids) = 0;
    virtual bool Exists(const std::wstring& url) = 0;
    virtual void Clear() = 0;
};

}  // namespace CorvaneParentalControl
