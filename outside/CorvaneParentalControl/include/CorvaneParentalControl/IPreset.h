#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneParentalControl/Category.h"
#include "CorvaneParentalControl/IExcludeUrls.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <bitset>
#include <map>
#include <string>

namespace CorvaneParentalControl {

// The 100 categories, position n for category n: set means pages of that category are kept from the user.
typedef std::bitset<100> Categories;

// One preset: a name, the categories it filters and its exclusions. A preset made by IPresets::Create lives only in
// memory until it is added; once added, every change is stored at once.
class CORVANE_VISIBLE IPreset : public DllHelper::IDllObject {
  public:
    // Sets each listed category; the others keep their state. A category outside 0 to 99 is refused with
    // ExceptionHelper::Exception and nothing changes.
    virtual void UpdateCategories(const std::map<Category::Enum, bool>& categories) = 0;
    virtual void Name(const std::wstring& name) = 0;
    virtual std::wstring Name() = 0;
    virtual void Categories(const CorvaneParentalControl::Categories& categories) = 0;
    virtual CorvaneParentalControl::Categories Categories() = 0;
    virtual std::wstring Id() = 0;
    // Empty for a preset not yet added.
    virtual boost::intrusive_ptr<IExcludeUrls> ExcludeUrls() = 0;
};

}  // namespace CorvaneParentalControl
