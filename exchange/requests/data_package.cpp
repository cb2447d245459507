/*
 * Builds the kDataPackage requests on a mailbox (GETINFO, GETDATA, DELETEDATA, UNPACKSUCCESS) and
 * judges the server's answers. Each judge first checks the status under the one-is-success rule
 * and reads rows only after that.
 */
#include "exchange/requests/data_package.h"

namespace exchange::requests {

namespace {

void prepareKeyed(TAppSrvClient& client, std::string_view subCommand, std::string_view mailbox,
                  const MailboxKey& key) {
  RequestWriter(client, kDataPackage)
      .text(subCommand)
      .text(mailbox)
      .text(key.unitCode)
      .text(key.fileType)
      .text(key.sentDate);
}

}  // namespace

void prepareGetInfo(TAppSrvClient& client, const QString& server, std::string_view mailbox,
                    std::string_view password) {
  // Only GETINFO sets the server; the keyed requests go to the server the client already has.
  RequestWriter(client, kDataPackage).text("GETINFO").text(mailbox).text(password);
  client.SetServer(server);
}

void prepareGetData(TAppSrvClient& client, std::string_view mailbox, const MailboxKey& key) {
  prepareKeyed(client, "GETDATA", mailbox, key);
}

void prepareDeleteData(TAppSrvClient& client, std::string_view mailbox, const MailboxKey& key) {
  prepareKeyed(client, "DELETEDATA", mailbox, key);
}

void prepareUnpackSuccess(TAppSrvClient& client, std::string_view mailbox, const MailboxKey& key) {
  prepareKeyed(client, "UNPACKSUCCESS", mailbox, key);
}

Verdict judgeGetInfo(TMWBuffer& answer, std::vector<MailboxEntry>& entries) {
  entries.clear();
  Verdict v = judgeStatus(answer, StatusRule::OneIsSuccess);
  if (!v.ok()) return v;
  try {
    std::vector<MailboxEntry> list;
    answer.First();
    // The Next before the test passes over the first row, and each later row gives seven fields.
    for (answer.Next(); !answer.GetEof(); answer.Next()) {
      MailboxEntry e;
      for (int i = 0; i < 7; ++i) e.fields[std::size_t(i)] = answer.GetFields(i);
      list.push_back(std::move(e));
    }
    // entries is set only after every row was read, so a buffer exception leaves it empty.
    entries = std::move(list);
  } catch (const MWBufferException&) {
    return Verdict{};
  }
  return v;
}

Verdict judgeGetData(TMWBuffer& answer, std::string& package) {
  package.clear();
  Verdict v = judgeStatus(answer, StatusRule::OneIsSuccess);
  if (!v.ok()) return v;
  try {
    if (!answer.IsValidFields(1)) return Verdict{};
    package = answer.GetFieldBytes(1);
  } catch (const MWBufferException&) {
    return Verdict{};
  }
  return v;
}

Verdict judgeDeleteData(TMWBuffer& answer) { return judgeStatus(answer, StatusRule::OneIsSuccess); }

}  // namespace exchange::requests
