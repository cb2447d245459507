/*
 * Assembles the paths of one table's period files and prepares them as a group. periodPathsOf
 * fills every path from the period directory and the file-name table, and fails if any path cannot
 * be made. prepareBaseFiles and prepareCompFiles each list the files for one unit choice with
 * their wanted fields and upkeep rule. run passes these through prepareFile with one shared
 * StagedFiles and commits the staged files only after every step has succeeded.
 */
#include "tables/period_files/period_file_sets.h"

#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "platform/dbf/dbf.h"
#include "platform/ui/message_seam.h"
#include "tables/period_files/staged_files.h"
#include "tables/period_files/period_paths.h"

#include <initializer_list>
#include <utility>

std::optional<PeriodPaths> periodPathsOf(const std::string& root, const std::string& code, int period) {
  const std::optional<std::string> dir = periodDirOf(root, code, period);
  if (!dir) return std::nullopt;
  PeriodPaths p;
  p.table = code;
  p.period = period;
  p.dir = *dir;
  // Each member is paired with its index into fileNameTable; if any one path cannot be made, the
  // whole result is empty.
  const std::pair<std::string*, int> names[] = {
      {&p.ssele, fnSsele}, {&p.sdata, fnSdata}, {&p.sdata1, fnSdata1}, {&p.msele, fnMsele},
      {&p.mdata, fnMdata}, {&p.mdata1, fnMdata1}, {&p.total, fnTotal},  {&p.total1, fnTotal1},
      {&p.report, fnReport}, {&p.report1, fnReport1}};
  for (const auto& [path, index] : names) {
    const std::optional<std::string> file = periodFileOf(root, code, period, fileNameTable[index]);
    if (!file) return std::nullopt;
    *path = *file;
  }
  return p;
}

namespace {

struct Step {
  const std::string* path;
  PeriodFields fields;
  FileUpkeep upkeep;
};

// The files created or re-created are staged and put in place together
// at the end, so that a failure, a declined question or a crash leaves the
// period's files all as they were.
FileResult run(Code4& settings, std::initializer_list<Step> steps, const LossQuestion& askLoss) {
  StagedFiles staged(settings);
  for (const Step& s : steps) {
    // An empty field list skips the file, so a table without items never creates the item files.
    if (s.fields.empty()) continue;
    const FileResult r = prepareFile(settings, *s.path, s.fields, s.upkeep, askLoss, &staged);
    // Returning before commit leaves every file as it was, since nothing staged so far is
    // committed.
    if (r == FileResult::Failed || r == FileResult::Declined) return r;
  }
  if (staged.commit()) return FileResult::Ready;
  // A negative errorCode means the engine has already reported the failure, so no second message
  // is shown.
  if (settings.errorCode >= 0) {
    // The engine said nothing: the journal or a rename failed.
    ui::errorBeep();
    showInfo(QStringLiteral("报表数据文件不能写入,原有数据未改变!"));
  }
  return FileResult::Failed;
}

}  // namespace

FileResult prepareBaseFiles(Code4& settings, const PeriodPaths& p, const TableShape& t, const LossQuestion& askLoss) {
  const bool items = t.hasItems();
  const PeriodFields none;
  // Step order decides which file's failure or declined question ends the run; later steps are not
  // prepared.
  return run(settings,
             {{&p.mdata, unitDataFields("MA01", t), FileUpkeep::CreateWhenMissing},
              {&p.total, totalFields(t), FileUpkeep::CreateWhenMissing},
              {&p.mdata1, items ? unitItemFields("MA01", t) : none, FileUpkeep::CreateWhenMissing},
              {&p.total1, items ? totalItemFields(t) : none, FileUpkeep::CreateWhenMissing},
              {&p.sdata, unitDataFields("SA01", t), FileUpkeep::MatchFields},
              {&p.sdata1, items ? unitItemFields("SA01", t) : none, FileUpkeep::MatchFields},
              {&p.ssele, baseListFields(), FileUpkeep::CreateWhenMissing}},
             askLoss);
}

FileResult prepareCompFiles(Code4& settings, const PeriodPaths& p, const TableShape& t, char ownLevel,
                            const LossQuestion& askLoss) {
  const bool items = t.hasItems();
  const PeriodFields none;
  // Level 'A' gives REPORT no fields, so that file is skipped. REPORT and REPORT1 drop the columns
  // and items whose level equals ownLevel, and REPORT1 is skipped when that leaves no items.
  return run(settings,
             {{&p.mdata, unitDataFields("MA01", t), FileUpkeep::MatchFields},
              {&p.total, totalFields(t), FileUpkeep::MatchFields},
              {&p.report, ownLevel != 'A' ? reportFields(t, ownLevel) : none, FileUpkeep::MatchFields},
              {&p.mdata1, items ? unitItemFields("MA01", t) : none, FileUpkeep::MatchFields},
              {&p.total1, items ? totalItemFields(t) : none, FileUpkeep::MatchFields},
              {&p.report1, items ? reportItemFields(t, ownLevel) : none, FileUpkeep::MatchFields},
              {&p.msele, compListFields(), FileUpkeep::CreateWhenMissing}},
             askLoss);
}
