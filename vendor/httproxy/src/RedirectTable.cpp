#include "RedirectTable.h"

#include "NetfilterSupport/Netfilter.h"

#include <nftables/libnftables.h>

#include <memory>
#include <stdexcept>

namespace HttpProxy {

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

RedirectTable::RedirectTable(const std::vector<uint16_t>& ports, uint16_t listenerPort) {
    std::string set;
    for (const uint16_t port : ports) set += (set.empty() ? "" : ", ") + std::to_string(port);
    // Output NAT at -100: after the firewall's output filter chain (-150), which has judged the client's
    // connection to the site already.
    const std::string table = std::string("table inet ") + TableName +
                              " {\n"
                              "  chain output {\n"
                              "    type nat hook output priority -100; policy accept;\n"
                              "    meta mark " +
                              std::to_string(NetfilterSupport::ProxyUpstreamMark) +
                              " return\n"
                              "    meta l4proto tcp tcp dport { " +
                              set + " } redirect to :" + std::to_string(listenerPort) +
                              "\n"
                              "  }\n"
                              "}\n";
    std::string error;
    if (!RunPacketFilter(std::string("add table inet ") + TableName + "\ndelete table inet " + TableName + "\n" + table,
                         error))
        throw std::runtime_error("Couldn't install the transparent redirect: " + error);
}

RedirectTable::~RedirectTable() {
    std::string ignored;
    RunPacketFilter(std::string("delete table inet ") + TableName + "\n", ignored);
}

}  // namespace HttpProxy
