#pragma once
// The server address as the operator types it: a host name or address, or
// "host:port" for a server on another port than the standard one.
#include "exchange/client/app_srv_client.h"

#include <QString>

namespace quelvora {

// Sets the client's server and port from the typed text.
void applyServerAddress(exchange::TAppSrvClient& client, const QString& typed);

}  // namespace quelvora
