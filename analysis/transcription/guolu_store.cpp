/*
 * Validates and installs the two transcription tables. storeGuoluTables writes the received bytes
 * to staged files beside the targets. checkGuoluTables then opens those read-only to confirm the
 * fields and record counts. Only after that are both renamed into place through one FileCommit.
 * Any failure removes the staged files and returns a message prefixed with failed.
 */
#include "analysis/transcription/guolu_store.h"

#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_commit.h"
#include "platform/os/paths.h"

#include <cstdio>

namespace quelvora {

namespace {

// Opens a DBF read-only and closes the table and its settings when it goes out of scope, so every
// early return in checkGuoluTables releases both files.
struct Opened {
  Code4 settings;
  Data4* data = nullptr;
  explicit Opened(const std::string& path) {
    settings.readOnly = 1;
    data = openQuietly(settings, path);
  }
  ~Opened() {
    d4close(data);
    code4close(&settings);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
};

}  // namespace

QString checkGuoluTables(const std::string& vttalPath, const std::string& vmselePath, int rowsPerUnit) {
  Opened pages(vmselePath);
  Opened rows(vttalPath);
  // The pages file is tested first, so when both fail, only the VMSELE message is returned.
  if (!pages.data) return QStringLiteral("VMSELE.DBF不是可以打开的数据库文件");
  if (!rows.data) return QStringLiteral("VTTAL.DBF不是可以打开的数据库文件");
  if (d4fieldNumber(pages.data, "MA01") < 1) return QStringLiteral("VMSELE.DBF缺少字段MA01");
  if (d4numFields(pages.data) < 2) return QStringLiteral("VMSELE.DBF缺少第2个字段");
  if (d4fieldNumber(rows.data, "MA01") < 1) return QStringLiteral("VTTAL.DBF缺少字段MA01");
  if (d4fieldNumber(rows.data, "LN") < 1) return QStringLiteral("VTTAL.DBF缺少字段LN");
  if (d4numFields(rows.data) < 5) return QStringLiteral("VTTAL.DBF从第5个字段起没有数值");
  const long units = d4recCount(pages.data);
  const long records = d4recCount(rows.data);
  // rowsPerUnit below 1 is refused outright; otherwise 0 rows per unit with an empty VTTAL would
  // match. Example: 3 pages of 30 rows need exactly 90 VTTAL records, and any other count gives
  // the message with those numbers.
  if (rowsPerUnit < 1 || records != units * rowsPerUnit)
    return QStringLiteral("VTTAL.DBF应有%1行(%2页,每页%3行),实有%4行")
        .arg(units * rowsPerUnit)
        .arg(units)
        .arg(rowsPerUnit)
        .arg(records);
  return {};
}

QString storeGuoluTables(const std::string& workDir, std::string_view vttal, std::string_view vmsele,
                         int rowsPerUnit) {
  const QString failed = QStringLiteral("服务器送来的过录表无法使用,原有过录表未改变:\n");
  // A pair whose renaming an earlier run could not finish is completed or
  // put back first.
  os::recoverCommit(workDir);
  const std::string vttalPath = os::resolveCase(os::joinPath(workDir, "VTTAL.DBF"));
  const std::string vmselePath = os::resolveCase(os::joinPath(workDir, "VMSELE.DBF"));
  const std::string vttalStage = os::FileCommit::stagedNameFor(vttalPath);
  const std::string vmseleStage = os::FileCommit::stagedNameFor(vmselePath);
  auto removeStaged = [&] {
    std::remove(vttalStage.c_str());
    std::remove(vmseleStage.c_str());
  };
  std::string error;
  // The second write runs only if the first succeeded, so error holds the message of whichever
  // write failed.
  if (!os::writeFileAtomic(vttalStage, vttal, &error) || !os::writeFileAtomic(vmseleStage, vmsele, &error)) {
    removeStaged();
    return failed + QString::fromStdString(error);
  }
  const QString why = checkGuoluTables(vttalStage, vmseleStage, rowsPerUnit);
  if (!why.isEmpty()) {
    removeStaged();
    return failed + why + QStringLiteral("。");
  }
  os::FileCommit commit(workDir);
  // Both replacements are queued on the same commit before it runs, so the two files are renamed
  // as one step.
  commit.replace(vttalStage, vttalPath);
  commit.replace(vmseleStage, vmselePath);
  if (!commit.commit()) {
    // A failed commit also removes the staged copies, as a failed write or check does.
    removeStaged();
    return failed + QString::fromStdString(commit.error());
  }
  return {};
}

}  // namespace quelvora
