#pragma once
// DATAPACKAGE: the receiving unit's mailbox on the server. GETINFO logs on
// with the mailbox name and password and lists the packages; GETDATA,
// DELETEDATA and UNPACKSUCCESS name the mailbox alone and go out on the
// connection on which GETINFO succeeded (Server is left as it is). Status
// "1" is success.
#include "exchange/requests/request_support.h"

#include <array>
#include <vector>

namespace exchange::requests {

inline constexpr const char* kMailboxLinkFailedText = "网上连接失败!";  // transport failure
inline constexpr const char* kMailboxLostText = "与服务器失去联系!";    // connection lost

// The key of a package in the mailbox: 单位代码, 文件类型 and 报送日期 of its
// UPLOAD.DBF row, at the fields' full width.
struct MailboxKey {
  std::string unitCode;
  std::string fileType;
  std::string sentDate;
};

// One package of the listing: 单位代码, 单位名称, 文件类型, 报送日期, 联系人,
// 电话, 已解包 (missing fields read as empty texts).
struct MailboxEntry {
  std::array<std::string, 7> fields;
};

void prepareGetInfo(TAppSrvClient& client, const QString& server, std::string_view mailbox,
                    std::string_view password);
void prepareGetData(TAppSrvClient& client, std::string_view mailbox, const MailboxKey& key);
void prepareDeleteData(TAppSrvClient& client, std::string_view mailbox, const MailboxKey& key);
void prepareUnpackSuccess(TAppSrvClient& client, std::string_view mailbox, const MailboxKey& key);

// On success entries holds every further record of the answer (possibly none).
Verdict judgeGetInfo(TMWBuffer& answer, std::vector<MailboxEntry>& entries);
// On success package holds field 1: the package file's bytes.
Verdict judgeGetData(TMWBuffer& answer, std::string& package);
Verdict judgeDeleteData(TMWBuffer& answer);

}  // namespace exchange::requests
