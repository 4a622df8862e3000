/*
 * Holds one libnftables context for the object's lifetime, with output and errors buffered so that
 * Run can read them back as strings instead of having them printed.
 */
#include "PacketFilter.h"

#include <nftables/libnftables.h>

#include <new>

namespace Firewall {

PacketFilter::PacketFilter() {
    context_ = ::nft_ctx_new(NFT_CTX_DEFAULT);
    if (!context_) throw std::bad_alloc();
    ::nft_ctx_buffer_output(context_);
    ::nft_ctx_buffer_error(context_);
}

PacketFilter::~PacketFilter() { ::nft_ctx_free(context_); }

bool PacketFilter::Run(const std::string& commands, std::string& error, std::string* output) {
    const int result = ::nft_run_cmd_from_buffer(context_, commands.c_str());
    const char* errors = ::nft_ctx_get_error_buffer(context_);
    const char* printed = ::nft_ctx_get_output_buffer(context_);
    // Filled on failure too, and emptied when nothing was printed; error is written only on
    // failure, so a success leaves the caller's old text.
    if (output) *output = printed ? printed : "";
    if (result == 0) return true;
    error = errors && *errors ? errors : "the packet filter refused the table";
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return false;
}

}  // namespace Firewall
