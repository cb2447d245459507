#include "exchange/requests/upload.h"

#include "platform/text/gb2312.h"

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
  const QString t = when.toString(QStringLiteral("yyyy'年'MM'月'dd'日'hh'时'mm'分'"));
  return text::encode(t).value_or(std::string());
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
