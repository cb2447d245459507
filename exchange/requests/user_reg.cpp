/*
 * Writes the five USERREG fields in one record, sets the client's server and judges the answer by
 * status alone.
 */
#include "exchange/requests/user_reg.h"

namespace exchange::requests {

void prepareUserReg(TAppSrvClient& client, const UserRegistration& in) {
  RequestWriter(client, kUserReg)
      .text(in.user)
      .text(in.password)
      .text(in.fullName)
      .text(in.workUnit)
      .text(in.telephone);
  client.SetServer(in.server);
}

Verdict judgeUserReg(TMWBuffer& answer) { return judgeStatus(answer, StatusRule::OneIsSuccess); }

}  // namespace exchange::requests
