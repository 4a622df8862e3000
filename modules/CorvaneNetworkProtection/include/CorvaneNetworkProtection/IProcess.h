#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/filesystem/path.hpp>
#include <string>

namespace CorvaneNetworkProtection {

// The program a rule applies to; an empty path means any program.
class CORVANE_VISIBLE IProcess : public DllHelper::IDllObject {
  public:
    virtual const boost::filesystem::path& Path() = 0;
    virtual void Path(const std::wstring& path) = 0;
};

}  // namespace CorvaneNetworkProtection
