#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>

namespace CorvaneDefinitionsUpdater {

// How far the current download has come. The director keeps one such object; each reader takes its lock for
// its own read only, so four reads may see two moments of one download.
class CORVANE_VISIBLE IProgress : public DllHelper::IDllObject {
  public:
    // Downloaded bytes as a percentage of the total, 0 to 100; 0 while the total is 0.
    virtual double Position() = 0;
    virtual std::wstring FileName() = 0;
    virtual std::uint64_t Downloaded() = 0;
    virtual std::uint64_t Total() = 0;
};

}  // namespace CorvaneDefinitionsUpdater
