#pragma once

#include <boost/intrusive_ptr.hpp>

namespace CorvaneServiceKernel {
namespace Detail {

// What the notice and promotion server objects share: a Notice or Promo record made from a module's item, read
// Short, Title, DetailUrl; the item's identifier stays in the module.
template <class Record, class Item>
Record ItemRecord(const Item& item) {
    Record record;
    record.Short = item.Short();
    record.Title = item.Title();
    record.DetailUrl = item.DetailUrl();
    return record;
}

// Fills `record` from the director's current item (`current` names the director's operation) and returns true;
// without a director or a current item returns false and leaves the record as it came.
template <class Director, class Item, class Record>
bool CurrentItemRecord(const boost::intrusive_ptr<Director>& director,
                       boost::intrusive_ptr<Item> (Director::*current)(), Record& record) {
    const boost::intrusive_ptr<Item> item = director ? ((*director).*current)() : nullptr;
    if (!item) return false;
    record = ItemRecord<Record>(*item);
    return true;
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
