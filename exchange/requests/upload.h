#pragma once
// UPLOAD: a data package sent to the receiving unit's mailbox. One record:
// mailbox name, unit code, unit name (both at the DBF field's full width),
// upload kind, telephone, contact person, the whole package file, the time
// of sending ("2002年05月13日14时05分"). Status "0" is a refusal; any other
// status is success.
#include "exchange/requests/request_support.h"

#include <QDateTime>

namespace exchange::requests {

inline constexpr const char* kUploadDoneText = "网上数据上报成功!";
inline constexpr const char* kUploadFailedText = "网上数据上报失败!";  // transport failure

enum class UploadKind { Standard = 0, BaseDirect = 1, ComprehensiveDirect = 2 };

// "综合汇总数据", "基层数据直报", "综合数据直报" as GB2312 bytes.
std::string uploadKindText(UploadKind kind);
// The index of an upload kind text (0, 1, 2), -1 for any other text; the
// mailbox chooses the receive window by it. Blanks around the text (a DBF
// field's padding) do not count.
int uploadKindIndex(std::string_view gbText);
// The time of sending as GB2312 bytes (22 bytes).
std::string sendingTime(const QDateTime& when);

struct UploadRequest {
  QString server;
  std::string mailbox;
  std::string unitCode;  // field 1 of the unit record, full width
  std::string unitName;  // field 2
  UploadKind kind = UploadKind::Standard;
  std::string telephone;  // field 7
  std::string contact;    // field 9
  std::string packagePath;
  QDateTime sentAt;
};

// Fills the client's request; not ok (nothing to send) when the package
// file does not exist or cannot be read.
Prepared prepareUpload(TAppSrvClient& client, const UploadRequest& in);
Verdict judgeUpload(TMWBuffer& answer);

}  // namespace exchange::requests
