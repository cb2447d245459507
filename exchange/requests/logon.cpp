/*
 * Writes the three LOGON fields, then points the client at the given server; judging is
 * judgeStatus alone.
 */
#include "exchange/requests/logon.h"

namespace exchange::requests {

void prepareLogon(TAppSrvClient& client, const LogonRequest& in) {
  RequestWriter(client, kLogon).text(in.user).text(in.password).text(in.dataBox);
  client.SetServer(in.server);
}

Verdict judgeLogon(TMWBuffer& answer) { return judgeStatus(answer, StatusRule::OneIsSuccess); }

}  // namespace exchange::requests
