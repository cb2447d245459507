#pragma once
// USERREG: register an analysis user: user name, password, full name, work
// unit, telephone (as typed). Status "1" is success.
#include "exchange/requests/request_support.h"

namespace exchange::requests {

inline constexpr const char* kUserRegisteredText = "注册成功!";
// Transport failure: kServerLinkFailedText ("服务器连接失败!").

struct UserRegistration {
  QString server;
  std::string user;
  std::string password;
  std::string fullName;
  std::string workUnit;
  std::string telephone;
};

void prepareUserReg(TAppSrvClient& client, const UserRegistration& in);
Verdict judgeUserReg(TMWBuffer& answer);

}  // namespace exchange::requests
