#pragma once

#include "NetfilterSupport/RedirectTable.h"

#include <cstdint>
#include <vector>

namespace HttpProxy {

// The transparent redirect of web traffic: the proxies' shared redirect under the HTTP proxy's own table name.
class RedirectTable : public NetfilterSupport::RedirectTable {
  public:
    static constexpr const char* TableName = "corvane_http";

    RedirectTable(const std::vector<uint16_t>& ports, uint16_t listenerPort)
        : NetfilterSupport::RedirectTable(TableName, ports, listenerPort) {}
};

}  // namespace HttpProxy
