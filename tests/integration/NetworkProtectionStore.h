#pragma once

#include "sqlitepp/sqlitepp.h"

namespace IntegrationTests {

// The tables of the network protection module's store (NetworkProtection.db) as it keeps them, and its settings row:
// the firewall on with that default action (0 allow, 1 deny, 2 ask), the three monitors on.
inline void CreateNetworkProtectionStore(sqlitepp::session& store, int defaultAction) {
    for (const char* statement : {
             "create table settings(id integer primary key, enabled integer, default_action integer, "
             "enabled_monitor_process_changes integer, enabled_isc integer, enabled_block_port_scans integer)",
             "create table profiles(adapter_name text primary key, flags integer, stealth integer)",
             "create table zones(id integer primary key, adapter_name text, ip text, action integer)",
             "create table rules(id integer primary key, action integer, protocol integer, ip_version integer, "
             "direction integer, local_network text, process_path text)",
             "create table local_ports_ranges(id integer primary key, rule_id integer, min_value integer, "
             "max_value integer)",
             "create table remote_networks(id integer primary key, rule_id integer, ip text)",
             "create table remote_ports_ranges(id integer primary key, rule_id integer, min_value integer, "
             "max_value integer)",
             "create table stealth_and_ics_dropped(id integer)",
         })
        store.exec(statement);
    sqlitepp::statement settings(store);
    settings << "insert into settings values(0, 1, :action, 1, 1, 1)", sqlitepp::use(defaultAction);
    settings.exec();
}

}  // namespace IntegrationTests
