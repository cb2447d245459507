/*
 * Recovers multi-file commits that a crash cut short. recoverInterruptedWrites asks the commit
 * layer to finish or roll back one directory, then tells the operator the outcome and names the
 * files. recoverYearDirectory applies this to the year directory, its table directories and their
 * period directories, and afterwards sweeps leftovers from each.
 */
#include "tables/period_files/interrupted_writes.h"

#include "platform/os/file_commit.h"
#include "platform/ui/message_seam.h"
#include "platform/text/path_text.h"

#include <QString>
#include <filesystem>

namespace fs = std::filesystem;

bool recoverInterruptedWrites(const std::string& dir) {
  const os::CommitRecovery r = os::recoverCommit(dir);
  using Outcome = os::CommitRecovery::Outcome;
  // Nothing to recover: no message is shown and the result is success.
  if (r.outcome == Outcome::Nothing) return true;
  QString names;
  for (const std::string& f : r.files) names += QStringLiteral("\n") + text::pathText(f);
  QString text;
  switch (r.outcome) {
    case Outcome::Completed:
      text = QStringLiteral("上次中断的写入已经完成,以下文件是新的内容:%1").arg(names);
      break;
    case Outcome::RolledBack:
      text = QStringLiteral("上次中断的写入未能完成,以下文件已恢复为原来的内容:%1").arg(names);
      break;
    // Any other outcome, Failed included, shows the commit layer's error text together with the
    // file list.
    default:
      text = QStringLiteral("上次中断的写入不能完成(%1),以下文件可能不一致:%2")
                 .arg(QString::fromLocal8Bit(r.error.c_str()), names);
      break;
  }
  ui::errorBeep();
  ui::seam().information(QStringLiteral("提示信息"), text);
  // Completed and rolled-back commits both count as success; only Failed returns false.
  return r.outcome != Outcome::Failed;
}

void recoverYearDirectory(const std::string& yearDir) {
  std::error_code ec;
  // A missing year directory, or one that cannot be checked, is skipped quietly. Errors during the
  // walk are held in ec and inner and end that loop.
  if (!fs::is_directory(yearDir, ec)) return;
  std::vector<std::string> dirs{yearDir};
  // The year directory, its table directories and their period directories.
  for (const auto& table : fs::directory_iterator(yearDir, ec)) {
    if (!table.is_directory(ec)) continue;
    dirs.push_back(table.path().string());
    std::error_code inner;
    for (const auto& period : fs::directory_iterator(table.path(), inner))
      if (period.is_directory(inner)) dirs.push_back(period.path().string());
  }
  // Recovery runs for every directory before any sweep starts, and each recovery's result is
  // ignored here.
  for (const std::string& d : dirs) recoverInterruptedWrites(d);
  for (const std::string& d : dirs) os::sweepLeftovers(d);
}
