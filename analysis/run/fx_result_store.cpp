/*
 * Checks and installs a server-sent result. storeResultTable writes the bytes to a temporary file
 * and has checkResultTable open that file read-only and test its fields. The file is committed
 * over Total.dbf only when the check returns no reason.
 */
#include "analysis/run/fx_result_store.h"

#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/os/atomic_file.h"
#include "platform/os/paths.h"
#include "platform/text/path_text.h"

namespace quelvora {

namespace {

bool isNumeric(const Field4* f) { return f && (f->type() == 'N' || f->type() == 'F'); }

}  // namespace

QString checkResultTable(const std::string& path, int columnItems) {
  Code4 settings;
  settings.readOnly = 1;
  Data4* data = openQuietly(settings, path);
  QString why;
  if (!data) {
    why = QStringLiteral("它不是可以打开的数据库文件");
  } else {
    const Field4* key = d4fieldJ(data, 1);
    const int fields = d4numFields(data);
    if (!key || key->type() != 'C' || key->len() < 9)
      why = QStringLiteral("第1个字段不是宽度至少为9的字符字段");
    else if (d4fieldNumber(data, "LN") < 1)
      why = QStringLiteral("缺少字段LN");
    else if (fields < 4 + columnItems)
      why = QStringLiteral("从第5个字段起应有%1个数值字段(宾栏项目数),实有%2个").arg(columnItems).arg(fields - 4 > 0 ? fields - 4 : 0);
    else
      // Fields after the column items' are the server's own business.
      for (int j = 5; j <= 4 + columnItems && why.isEmpty(); ++j)
        if (!isNumeric(d4fieldJ(data, j))) why = QStringLiteral("第%1个字段不是数值字段").arg(j);
  }
  d4close(data);
  code4close(&settings);
  return why;
}

QString storeResultTable(const std::string& tableDir, std::string_view bytes, int columnItems) {
  const QString failed = QStringLiteral("服务器送来的分析结果无法使用,原有结果未改变:\n");
  os::AtomicFile file(os::resolveCase(os::joinPath(tableDir, "Total.dbf")));
  if (!file.open() || !file.write(bytes)) return failed + QString::fromStdString(file.error());
  // The check reads the temporary file, so an unusable answer is never committed.
  const QString why = checkResultTable(file.tempPath(), columnItems);
  if (!why.isEmpty()) return failed + why + QStringLiteral("。");
  if (!file.commit()) return failed + QString::fromStdString(file.error());
  return {};
}

}  // namespace quelvora
