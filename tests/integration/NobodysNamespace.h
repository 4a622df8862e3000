#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What nobody does in a user and mount namespace of its own, and the detections it is then shown.
namespace IntegrationTests {

// Whether nobody may make a user and mount namespace of its own here.
bool NobodyMayUnshare();

// nobody, in a user and mount namespace of its own, binds its folder `own` at each `at` of `binds` in turn (root's
// private folder, say, whose path it may name but not enter) and writes the file `source` (one nobody may read) there
// under each of `names`, then opens each again: true when every bind and write went through.
bool NobodyWritesThroughBinds(const std::vector<std::pair<boost::filesystem::path, boost::filesystem::path>>& binds,
                              const std::vector<std::string>& names, const boost::filesystem::path& source);

// The real-time detections nobody is shown (the scanning test client `client`'s reading realtime-notes), by the name
// each record shows: "<status>|<not cleaned>|<other namespace>|<detections>".
std::map<std::string, std::string> NobodysDetections(const std::string& client);
// The count of detections in one of them.
std::uint64_t DetectionsIn(const std::string& fields);

}  // namespace IntegrationTests
