/*
 * Loads and saves one side's server address and mailbox name through the platform's network
 * settings, choosing the settings section by side.
 */
#include "exchange/client/server_settings.h"

#include "platform/os/settings.h"

namespace exchange {

namespace {
// Report maps to DataReport; the other side, Receive, maps to DataReceive.
os::NetSection section(ServerSide side) {
  return side == ServerSide::Report ? os::NetSection::DataReport : os::NetSection::DataReceive;
}
}  // namespace

ServerSettings loadServerSettings(ServerSide side) {
  const os::NetSettings s = os::loadNetSettings(section(side));
  return {s.serverIP, s.dataMailBox};
}

bool saveServerSettings(ServerSide side, const ServerSettings& settings) {
  return os::saveNetSettings(section(side), {settings.serverIP, settings.dataMailBox});
}

}  // namespace exchange
