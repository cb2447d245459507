/*
 * Writes the MAILBOX request as two records: first the operation name alone, then the application.
 */
#include "exchange/requests/mailbox_append.h"

#include "platform/text/gb2312.h"

namespace exchange::requests {

void prepareMailboxAppend(TAppSrvClient& client, const MailboxApplication& in) {
  RequestWriter(client, kMailbox)
      .text("APPEND")
      .newRecord()
      .text(in.code)
      .text(in.description)
      .text(in.password)
      .text(text::trim(in.contact))
      .text(text::trim(in.telephone))
      .text(text::trim(in.email))
      .text(text::trim(in.unit));
  client.SetServer(in.server.trimmed());
}

Verdict judgeMailboxAppend(TMWBuffer& answer) { return judgeStatus(answer, StatusRule::OneIsSuccess); }

}  // namespace exchange::requests
