#pragma once
// MAILBOX APPEND: apply for a new mailbox. Two records: "APPEND", then the
// mailbox code, description and access password (as typed) and the contact
// person, telephone, e-mail address and unit (trimmed). Status "1" is success.
#include "exchange/requests/request_support.h"

namespace exchange::requests {

inline constexpr const char* kMailboxAppliedText = "邮箱申请完成，请等待审批通知!";
// Transport failure: kMailboxLinkFailedText ("网上连接失败!").

struct MailboxApplication {
  QString server;  // trimmed before use
  std::string code;
  std::string description;
  std::string password;
  std::string contact;
  std::string telephone;
  std::string email;
  std::string unit;
};

void prepareMailboxAppend(TAppSrvClient& client, const MailboxApplication& in);
Verdict judgeMailboxAppend(TMWBuffer& answer);

}  // namespace exchange::requests
