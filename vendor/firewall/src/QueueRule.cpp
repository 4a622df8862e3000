/*
 * Puts the rule that hands packets to the netfilter queue at the head of a chain, either as nft
 * text for the native statement or as a netlink message for the NFQUEUE target. The text functions
 * only build input and change nothing themselves, while InsertQueueRule talks to the kernel and
 * waits for its answer. It builds the rule, wraps it in a batch, sends that and reads the reply to
 * the rule's own message. Its table and chain must exist already.
 */
#include "QueueRule.h"

#include "TimeHelper/Clock.h"

#include <libmnl/libmnl.h>
#include <libnftnl/expr.h>
#include <libnftnl/rule.h>
#include <linux/netfilter.h>
#include <linux/netfilter/nf_tables.h>
#include <linux/netfilter/xt_NFQUEUE.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Firewall {

namespace {

struct SocketCloser {
    void operator()(mnl_socket* socket) const { ::mnl_socket_close(socket); }
};
struct RuleFree {
    void operator()(nftnl_rule* rule) const { ::nftnl_rule_free(rule); }
};

}  // namespace

const char* NameOf(QueueRoad road) { return road == QueueRoad::Native ? "native" : "xtables"; }

std::string NativeQueueRuleCommands(const std::string& table, const std::string& chain, std::uint16_t queue) {
    // "insert" puts the rule first, where "add" would put it last, behind a drop that ends the
    // packet's way before the queue is reached.
    return "insert rule inet " + table + " " + chain + " queue num " + std::to_string(queue) + " bypass\n";
}

std::string NativeQueueProbeCommands(const std::string& table, std::uint16_t queue) {
    // The probe chain has no hook, so no packet runs through it. The closing delete takes the
    // whole table, including content it held before the probe.
    return "add table inet " + table + "\nadd chain inet " + table + " queue_probe\n" +
           NativeQueueRuleCommands(table, "queue_probe", queue) + "delete table inet " + table + "\n";
}

bool InsertQueueRule(const std::string& table, const std::string& chain, std::uint16_t queue, std::string& error) {
    std::unique_ptr<nftnl_rule, RuleFree> rule(::nftnl_rule_alloc());
    if (!rule) {
        error = "no memory for the queue rule";
        return false;
    }
    ::nftnl_rule_set_u32(rule.get(), NFTNL_RULE_FAMILY, NFPROTO_INET);
    ::nftnl_rule_set_str(rule.get(), NFTNL_RULE_TABLE, table.c_str());
    ::nftnl_rule_set_str(rule.get(), NFTNL_RULE_CHAIN, chain.c_str());
    // Until nftnl_rule_add_expr hands it to the rule, RuleFree does not reach this expression, so
    // a return added in between has to free it.
    nftnl_expr* target = ::nftnl_expr_alloc("target");
    if (!target) {
        error = "no memory for the queue rule";
        return false;
    }
    ::nftnl_expr_set_str(target, NFTNL_EXPR_TG_NAME, "NFQUEUE");
    ::nftnl_expr_set_u32(target, NFTNL_EXPR_TG_REV, 3);
    // The expression keeps the information and frees it with itself.
    auto* info = static_cast<xt_NFQ_info_v3*>(std::calloc(1, sizeof(xt_NFQ_info_v3)));
    info->queuenum = queue;
    info->queues_total = 1;
    // Without this flag the kernel drops the queued packets while nobody reads the queue.
    info->flags = NFQ_FLAG_BYPASS;
    ::nftnl_expr_set(target, NFTNL_EXPR_TG_INFO, info, sizeof(*info));
    ::nftnl_rule_add_expr(rule.get(), target);

    std::unique_ptr<mnl_socket, SocketCloser> socket(::mnl_socket_open2(NETLINK_NETFILTER, SOCK_CLOEXEC));
    if (!socket || ::mnl_socket_bind(socket.get(), 0, MNL_SOCKET_AUTOPID) < 0) {
        error = std::string("Couldn't open the packet filter's netlink socket: ") + std::strerror(errno);
        return false;
    }
    // The buffer holds the batch first and the kernel's answer afterwards. Stopping the batch
    // frees its bookkeeping, not this memory.
    std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE * 2);
    mnl_nlmsg_batch* batch = ::mnl_nlmsg_batch_start(buffer.data(), buffer.size());
    uint32_t sequence = static_cast<uint32_t>(TimeHelper::ToTimeT(TimeHelper::Clock::System()->Now()));
    ::nftnl_batch_begin(static_cast<char*>(::mnl_nlmsg_batch_current(batch)), sequence++);
    ::mnl_nlmsg_batch_next(batch);
    // Kept because the answer is matched against it: with a clock value of 1000 the batch begins
    // with 1000, the rule is 1001 and the end is 1002.
    const uint32_t ruleSequence = sequence;
    // Without NLM_F_APPEND, and with no position given, the kernel puts the rule first in the chain.
    nlmsghdr* header =
        ::nftnl_rule_nlmsg_build_hdr(static_cast<char*>(::mnl_nlmsg_batch_current(batch)), NFT_MSG_NEWRULE,
                                     NFPROTO_INET, NLM_F_CREATE | NLM_F_ACK, sequence++);
    ::nftnl_rule_nlmsg_build_payload(header, rule.get());
    ::mnl_nlmsg_batch_next(batch);
    ::nftnl_batch_end(static_cast<char*>(::mnl_nlmsg_batch_current(batch)), sequence++);
    ::mnl_nlmsg_batch_next(batch);
    const ssize_t sent =
        ::mnl_socket_sendto(socket.get(), ::mnl_nlmsg_batch_head(batch), ::mnl_nlmsg_batch_size(batch));
    ::mnl_nlmsg_batch_stop(batch);
    if (sent < 0) {
        error = std::string("Couldn't send the queue rule: ") + std::strerror(errno);
        return false;
    }
    const unsigned portId = ::mnl_socket_get_portid(socket.get());
    for (;;) {
        const ssize_t received = ::mnl_socket_recvfrom(socket.get(), buffer.data(), buffer.size());
        if (received < 0) {
            error = std::string("Couldn't read the packet filter's answer: ") + std::strerror(errno);
            return false;
        }
        // No callbacks are needed, as libmnl handles acknowledgements itself. A kernel error comes
        // back as a negative result with its code in errno.
        const int result =
            ::mnl_cb_run(buffer.data(), static_cast<size_t>(received), ruleSequence, portId, nullptr, nullptr);
        if (result < 0) {
            error = std::string("The packet filter refused the queue rule: ") + std::strerror(errno);
            return false;
        }
        // The acknowledgement of the rule ends the answer.
        if (result == MNL_CB_STOP || result == MNL_CB_OK) return true;
    }
}

}  // namespace Firewall
