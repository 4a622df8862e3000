#pragma once

#include <cstddef>
#include <string>

namespace HttpProxy {

// Decodes a gzip, zlib or raw deflate body into `plain`; false when it is damaged or would decode beyond `limit`
// bytes, so a small body never grows without bound in memory.
bool Inflate(const std::string& encoded, std::size_t limit, std::string& plain);

}  // namespace HttpProxy
