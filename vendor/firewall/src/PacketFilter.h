#pragma once

#include <string>

struct nft_ctx;

namespace Firewall {

// One session with the kernel's packet filter through libnftables. Each Run is one transaction: the whole input
// applies or none of it. Not thread-safe: the core serialises its uses.
class PacketFilter {
  public:
    PacketFilter();
    ~PacketFilter();
    PacketFilter(const PacketFilter&) = delete;
    PacketFilter& operator=(const PacketFilter&) = delete;

    // Runs the commands; false with the packet filter's own message in `error`. `output` gets what listing
    // commands print.
    bool Run(const std::string& commands, std::string& error, std::string* output = nullptr);

  private:
    nft_ctx* context_ = nullptr;
};

}  // namespace Firewall
