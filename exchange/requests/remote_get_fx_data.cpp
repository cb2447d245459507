/*
 * Gathers the local files of one analysis table into a REMOTEGETFXDATA request and reads the
 * result back. Preparation returns before the request buffer is touched when a name or a required
 * file is bad.
 */
#include "exchange/requests/remote_get_fx_data.h"

#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

namespace exchange::requests {

namespace {
// The path is GB2312 bytes, so it is decoded for the message.
QString missing(const std::string& path) { return QStringLiteral("找不到文件 ") + text::decode(path); }
}  // namespace

Prepared prepareRemoteGetFxData(TAppSrvClient& client, const RemoteFxRequest& in) {
  // A padded TABNO such as "T1    " gives the directory T1, while the request still sends the
  // field with its blanks.
  const std::string tabDir = text::trimRight(in.tabNo);
  if (!os::isPlainName(in.dataBox) || !os::isPlainName(tabDir))
    return {false, QStringLiteral("数据箱名或分析表号无效!")};
  const std::string box = os::joinPath(in.workDir, in.dataBox);
  const std::string registry = os::joinPath(box, "FXREG.DBF");
  const std::string table = os::joinPath(box, tabDir);
  const std::string columns = os::joinPath(table, "COL.DBF");
  const std::string rows = os::joinPath(table, "ROW.DBF");
  std::string registryBytes, columnBytes, rowBytes;
  if (!readWholeFile(registry, registryBytes)) return {false, missing(registry)};
  if (!readWholeFile(columns, columnBytes)) return {false, missing(columns)};
  // An absent or unreadable ROW.DBF is not an error; the request then has five fields instead of
  // six.
  const bool withRows = readWholeFile(rows, rowBytes);

  RequestWriter w(client, kRemoteGetFxData);
  w.text(in.user).text(in.tabNo).text(in.dataBox).file(registryBytes).file(columnBytes);
  if (withRows) w.file(rowBytes);
  return {};
}

Verdict judgeRemoteGetFxData(TMWBuffer& answer, std::string& total) {
  total.clear();
  Verdict v = judgeStatus(answer, StatusRule::OneIsSuccess);
  if (!v.ok()) return v;
  try {
    if (!answer.IsValidFields(1)) return Verdict{};
    total = answer.GetFieldBytes(1);
  } catch (const MWBufferException&) {
    return Verdict{};
  }
  return v;
}

}  // namespace exchange::requests
