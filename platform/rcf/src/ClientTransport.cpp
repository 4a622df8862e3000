/*
 * Answers a client's connection state and close calls through the one Connection it owns, which
 * must not be null.
 */
#include "RCF/ClientTransport.h"

#include "Connection.h"

namespace RCF {

ClientTransport::ClientTransport(std::unique_ptr<Detail::Connection> connection) : connection_(std::move(connection)) {}

ClientTransport::~ClientTransport() = default;

bool ClientTransport::isConnected() const { return connection_->IsOpen() && !connection_->PeerHungUp(); }

void ClientTransport::close() { connection_->Close(); }

}  // namespace RCF
