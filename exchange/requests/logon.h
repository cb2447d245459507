#pragma once
// LOGON: user name, password and data box name, as typed. Status "1" is
// success; on refusal the control shows field 1 and closes the connection.
#include "exchange/requests/request_support.h"

namespace exchange::requests {

inline constexpr const char* kServerLinkFailedText = "服务器连接失败!";  // transport failure

struct LogonRequest {
  QString server;
  std::string user;
  std::string password;
  std::string dataBox;
};

void prepareLogon(TAppSrvClient& client, const LogonRequest& in);
Verdict judgeLogon(TMWBuffer& answer);

}  // namespace exchange::requests
