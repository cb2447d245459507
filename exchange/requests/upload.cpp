#include "exchange/requests/upload.h"

#include "platform/text/gb2312.h"

#include <cstdio>

namespace exchange::requests {

namespace {
constexpr const char* kKindTexts[] = {"综合汇总数据", "基层数据直报", "综合数据直报"};
}

std::string uploadKindText(UploadKind kind) { return wireText(kKindTexts[int(kind)]); }

int uploadKindIndex(std::string_view gbText) {
  // A kind read back from a DBF field carries the field's trailing blanks.
  const std::string kind = text::trim(gbText);
  for (int i = 0; i < 3; ++i)
    if (kind == uploadKindText(UploadKind(i))) return i;
  return -1;
}

std::string sendingTime(const QDateTime& when) {
  // Digits between the GB2312 texts of 年, 月, 日, 时 and 分: put together
  // from bytes, so nothing is converted that could fail.
  const QDate d = when.date();
  const QTime t = when.time();
  auto digits = [](int v, int width) {
    char b[16];
    std::snprintf(b, sizeof b, "%0*d", width, v);
    return std::string(b);
  };
  return digits(d.year(), 4) + wireText("年") + digits(d.month(), 2) + wireText("月") + digits(d.day(), 2) +
         wireText("日") + digits(t.hour(), 2) + wireText("时") + digits(t.minute(), 2) + wireText("分");
}

Prepared prepareUpload(TAppSrvClient& client, const UploadRequest& in) {
  std::string package;
  if (!readWholeFile(in.packagePath, package)) return {false, {}};
  RequestWriter(client, kUpload)
      .text(in.mailbox)
      .text(in.unitCode)
      .text(in.unitName)
      .text(uploadKindText(in.kind))
      .text(in.telephone)
      .text(in.contact)
      .file(package)
      .text(sendingTime(in.sentAt));
  client.SetServer(in.server);
  return {};
}

Verdict judgeUpload(TMWBuffer& answer) { return judgeStatus(answer, StatusRule::ZeroIsRefusal); }

}  // namespace exchange::requests
