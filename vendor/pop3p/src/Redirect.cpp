#include "Redirect.h"

#include "NetfilterSupport/Netfilter.h"

#include <nftables/libnftables.h>

#include <cstdio>

namespace Pop3Proxy {

namespace {

bool Run(const std::string& commands, std::string& error) {
    nft_ctx* context = ::nft_ctx_new(NFT_CTX_DEFAULT);
    if (!context) {
        error = "no packet-filter context";
        return false;
    }
    ::nft_ctx_buffer_output(context);
    ::nft_ctx_buffer_error(context);
    const int result = ::nft_run_cmd_from_buffer(context, commands.c_str());
    if (result != 0) {
        const char* text = ::nft_ctx_get_error_buffer(context);
        error = text && *text ? text : "the packet filter refused the table";
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    }
    ::nft_ctx_free(context);
    return result == 0;
}

}  // namespace

bool Redirect::Apply(const std::vector<std::uint16_t>& ports, std::uint16_t listenPort, std::string& error) {
    std::string set;
    for (const std::uint16_t port : ports) set += (set.empty() ? "" : ", ") + std::to_string(port);
    char mark[16];
    std::snprintf(mark, sizeof mark, "0x%08x", NetfilterSupport::ProxyUpstreamMark);
    // Only IPv4: the listener is 127.0.0.1, and a redirect of IPv6 traffic would lead to ::1.
    const std::string commands = std::string("add table ") + Table + "\ndelete table " + Table + "\ntable " + Table +
                                 " {\n"
                                 "  chain output {\n"
                                 "    type nat hook output priority -100; policy accept;\n"
                                 "    meta mark " +
                                 mark +
                                 " return\n"
                                 "    meta nfproto ipv4 tcp dport { " +
                                 set + " } redirect to :" + std::to_string(listenPort) +
                                 "\n"
                                 "  }\n"
                                 "}\n";
    return Run(commands, error);
}

void Redirect::Remove() {
    std::string ignored;
    Run(std::string("add table ") + Table + "\ndelete table " + Table + "\n", ignored);
}

}  // namespace Pop3Proxy
