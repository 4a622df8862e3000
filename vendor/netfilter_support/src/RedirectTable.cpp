#include "NetfilterSupport/RedirectTable.h"

#include "NetfilterSupport/Netfilter.h"

#include <linux/netfilter_ipv4.h>
#include <nftables/libnftables.h>
#include <sys/socket.h>

#include <memory>
#include <stdexcept>

namespace NetfilterSupport {

bool RunPacketFilter(const std::string& commands, std::string& error) {
    std::unique_ptr<nft_ctx, decltype(&::nft_ctx_free)> context(::nft_ctx_new(NFT_CTX_DEFAULT), ::nft_ctx_free);
    if (!context) {
        error = "no packet-filter session";
        return false;
    }
    ::nft_ctx_buffer_output(context.get());
    ::nft_ctx_buffer_error(context.get());
    if (::nft_run_cmd_from_buffer(context.get(), commands.c_str()) == 0) return true;
    const char* errors = ::nft_ctx_get_error_buffer(context.get());
    error = errors && *errors ? errors : "the packet filter refused the table";
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return false;
}

RedirectTable::RedirectTable(std::string name, const std::vector<std::uint16_t>& ports, std::uint16_t listenerPort)
    : name_(std::move(name)) {
    std::string set;
    for (const std::uint16_t port : ports) set += (set.empty() ? "" : ", ") + std::to_string(port);
    // Output NAT at -100: after the firewall's output filter chain (-150), which has judged the client's
    // connection to the server already.
    const std::string table = "table inet " + name_ +
                              " {\n"
                              "  chain output {\n"
                              "    type nat hook output priority -100; policy accept;\n"
                              "    meta mark " +
                              std::to_string(ProxyUpstreamMark) +
                              " return\n"
                              "    meta nfproto ipv4 tcp dport { " +
                              set + " } redirect to :" + std::to_string(listenerPort) +
                              "\n"
                              "  }\n"
                              "}\n";
    std::string error;
    if (!RunPacketFilter("add table inet " + name_ + "\ndelete table inet " + name_ + "\n" + table, error))
        throw std::runtime_error("Couldn't install the transparent redirect: " + error);
}

RedirectTable::~RedirectTable() {
    std::string ignored;
    RunPacketFilter("add table inet " + name_ + "\ndelete table inet " + name_ + "\n", ignored);
}

bool RedirectedDestination(int socket, const sockaddr_in& listener, sockaddr_in& destination) {
    socklen_t length = sizeof destination;
    if (::getsockopt(socket, SOL_IP, SO_ORIGINAL_DST, &destination, &length) != 0) return false;
    return !(destination.sin_addr.s_addr == listener.sin_addr.s_addr && destination.sin_port == listener.sin_port);
}

}  // namespace NetfilterSupport
