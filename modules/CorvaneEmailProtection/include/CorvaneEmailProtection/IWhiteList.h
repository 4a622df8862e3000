#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneEmailProtection/IWhiteListElement.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneEmailProtection {

// The senders whose mail is never treated as spam. The list guards itself: queries and changes may come from
// different threads. Database failures are logged inside and never raised.
class CORVANE_VISIBLE IWhiteList : public DllHelper::IDllObject {
  public:
    // The element with that row id, or an empty pointer when there is none.
    virtual boost::intrusive_ptr<IWhiteListElement> Query(std::uint64_t id) = 0;
    // Appends up to limit elements after skipping offset, in id order; the list is not emptied first.
    virtual void Query(std::uint64_t offset, std::uint64_t limit,
                       std::vector<boost::intrusive_ptr<IWhiteListElement>>& elements) = 0;
    // The number of elements; 0 when the database fails.
    virtual std::uint64_t TotalCount() = 0;
    // A new, empty element, not stored.
    virtual boost::intrusive_ptr<IWhiteListElement> CreateElement() = 0;
    // Stores the element unless its e-mail is listed already; the element's Id is ignored and then set to the new
    // row id, which WhiteListElementAdded carries.
    virtual void Add(const boost::intrusive_ptr<IWhiteListElement>& element) = 0;
    // Writes the element's e-mail and description to the row of its Id and raises WhiteListElementUpdated; no
    // test for a duplicate e-mail.
    virtual void Update(const boost::intrusive_ptr<IWhiteListElement>& element) = 0;
    // Deletes the elements with these ids, in one statement however many there are, and raises
    // WhiteListElementsRemoved once with the ids of the elements deleted (in id order), when there was one.
    virtual void Remove(const std::vector<std::uint64_t>& ids) = 0;
    // Whether an element with exactly that e-mail (case-sensitive) is listed; the Id and description play no part.
    virtual bool Exists(const boost::intrusive_ptr<IWhiteListElement>& element) = 0;
    // Empties the list and raises WhiteListCleared.
    virtual void Clear() = 0;
    // Whether one of the ids names an element that a user other than `owner` listed (an element listed before owners
    // were kept is root's); one statement for the whole list. False when the database fails.
    virtual bool ListedByOthers(const std::vector<std::uint64_t>& ids, std::uint32_t owner) = 0;
    // As Remove, but only the elements `owner` listed: the others stay and are not announced.
    virtual void RemoveOwn(const std::vector<std::uint64_t>& ids, std::uint32_t owner) = 0;
};

}  // namespace CorvaneEmailProtection
