/*
 * Shared file handling for the aggregation runs. A run first checks that its files are writable,
 * then opens its inputs through OpenFiles, and publishes a kernel with KernelScope, which restores
 * the previous curKnl when it ends. It stages each file's new content with rewriteWithUnit, and
 * ends with commitTotals. That call either renames the results and writes the status flags in one
 * commit, or discards everything and tells the operator.
 */
#include "app/totals/total_files.h"

#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/system_info.h"
#include "data/system/tab_stat.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/period_files/staged_files.h"
#include "platform/text/path_text.h"

#include <QFileInfo>
#include <cstring>

namespace zemb {

bool checkWritable(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (!StagedFiles::writable(path)) {
      ui::errorBeep();
      showInfo(QStringLiteral("文件%1不能写入,汇总未做!").arg(text::pathText(path)));
      return false;
    }
  return true;
}

Data4* OpenFiles::open(const std::string& path) {
  if (!ok_) return nullptr;
  Data4* data = d4open(settings_, path.c_str());
  // A handle can come back non-null while the engine still reports an error, so it is closed and
  // the error is reset; otherwise the shared settings would fail the next call. Because ok_ stays
  // false, every later open returns null without trying.
  if (!data || settings_.errorCode < 0) {
    d4close(data);
    error4set(&settings_, 0);
    ok_ = false;
    return nullptr;
  }
  files_.push_back(data);
  return data;
}

void OpenFiles::closeAll() {
  for (Data4* data : files_) d4close(data);
  files_.clear();
}

KernelScope::KernelScope() : saved_(curKnl) {}

// Restoring curKnl before the kernel is destroyed keeps it from ever pointing at a freed kernel.
KernelScope::~KernelScope() {
  curKnl = saved_;
  kernel_.reset();
}

INPUTKnl* KernelScope::open(const std::string& itemPath, const std::string& dataPath, const std::string& listPath,
                            const std::string& key, int rows) {
  kernel_ = std::make_unique<INPUTKnl>();
  if (!kernel_->open(itemPath, dataPath, listPath, key, rows)) {
    kernel_.reset();
    return nullptr;
  }
  curKnl = kernel_.get();
  return kernel_.get();
}

bool startRecord(Data4* fresh, const std::string& code) {
  if (d4appendStart(fresh, 0) < 0 || d4blank(fresh) < 0) return false;
  return d4fieldJ(fresh, 1)->assign(code) >= 0;
}

bool copyRecord(Data4* old, Data4* fresh) {
  if (d4appendStart(fresh, 0) < 0 || d4blank(fresh) < 0) return false;
  // The record as it stands, without its deletion mark.
  std::memcpy(d4record(fresh) + 1, d4record(static_cast<const Data4*>(old)) + 1, static_cast<std::size_t>(d4recWidth(fresh) - 1));
  d4changed(fresh, 1);
  return true;
}

bool rewriteWithUnit(StagedFiles& staged, Data4* old, const std::string& code,
                     const std::function<bool(Data4* fresh, bool found)>& writeUnit) {
  Data4* fresh = staged.stage(d4fileName(old), Field4info(*old));
  // Old records are appended byte for byte, so a staged file of another record width would be
  // misaligned; the rewrite gives up instead.
  if (!fresh || d4recWidth(fresh) != d4recWidth(old)) return false;
  bool written = false;
  for (int rc = d4top(old); rc == 0; rc = d4skip(old, 1)) {
    if (text::trim(d4fieldJ(old, 1)->str()) == code) {
      // Only the first matching record calls writeUnit, which appends the unit's whole new set;
      // the unit's later old records are dropped.
      if (!written && !writeUnit(fresh, true)) return false;
      written = true;
      continue;
    }
    if (d4appendRecord(fresh, d4record(static_cast<const Data4*>(old))) < 0) return false;
  }
  return written || writeUnit(fresh, false);
}

bool commitTotals(StagedFiles& staged, bool ok, const std::string& problem, const std::string& code, int period,
                  const StatusFlags& flags) {
  if (!flags.empty()) staged.keep(makeYearPath(fileNameTable[fnTabStat]));
  const auto writeFlags = [&] {
    for (const auto& [column, value] : flags)
      if (!writeTabStat(code, period, column, value)) return false;
    return true;
  };
  if (ok && staged.commit(writeFlags)) return true;
  staged.discard();
  ui::errorBeep();
  showInfo(problem.empty() ? QStringLiteral("汇总结果不能写入,原有数据未改变!")
                           : QStringLiteral("%1的汇总数超出了字段宽度,汇总结果未写入!").arg(QString::fromUtf8(problem)));
  return false;
}

}  // namespace zemb
