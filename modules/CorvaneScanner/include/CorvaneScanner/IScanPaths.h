#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScanner/ScanPath.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneScanner {

// The stored paths of one scan type (of one user, for the custom and context-menu lists), in Options/Scanner.db.
// Changes are announced through the scanner's signals on the calling thread: ScanPathsAdded, ScanPathsDeleted,
// ScanPathsCleared for the machine's lists, their User... forms with the user for a user's own. Only Add throws; the
// other operations log a failure and give their empty result.
class CORVANE_VISIBLE IScanPaths : public DllHelper::IDllObject {
  public:
    virtual std::uint64_t Count() = 0;
    // Appends up to limit stored paths after skipping offset of them; never clears the vector.
    virtual void Query(std::uint64_t offset, std::uint64_t limit, std::vector<ScanPath>& paths) = 0;
    // Stores each path not yet stored for this scan type (texts compared exactly). Throws
    // ExceptionHelper::Exception ("No session") when the database is not open.
    virtual void Add(const std::vector<std::wstring>& paths) = 0;
    virtual void Delete(const std::vector<std::uint64_t>& ids) = 0;
    virtual void Clear() = 0;
};

typedef boost::intrusive_ptr<IScanPaths> IScanPathsPtr;

}  // namespace CorvaneScanner
