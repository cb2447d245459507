/*
 * Pages a result table in place. buildResultPages checks that field 1 of the result can hold a
 * page key and stages a fresh page table with one record per page. Unless alreadyPaged finds the
 * result already cut at this row count, it also stages a padded and keyed copy of the result
 * through writePaged. Both staged files are committed together or discarded together, and the
 * settings handle is closed on every path.
 */
#include "analysis/result/build_pages.h"

#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/text/path_text.h"
#include "tables/period_files/staged_files.h"

namespace quelvora {

namespace {

constexpr long kFirstKey = 100000000;

// True when the result has whole pages and every row carries its page's key.
bool alreadyPaged(Data4* total, Field4* key, int rows) {
  // A partial last page means the padding is missing, so the result needs rewriting. An empty
  // result passes this test and the loop, so it counts as paged.
  if (d4recCount(total) % rows != 0) return false;
  long rec = 0;
  for (int rc = d4top(total); rc == 0; rc = d4skip(total, 1), ++rec)
    if (text::trim(key->str()) != pageKey(rec / rows + 1)) return false;
  return true;
}

// Copies every record of the result into out (marked ones as ordinary
// records), pads it to whole pages and writes the keys.
void writePaged(Data4* total, Data4* out, int rows) {
  const int fields = d4numFields(total);
  Field4* outKey = d4fieldJ(out, 1);
  long rec = 0;
  auto append = [&](bool copy) {
    d4appendStart(out, 0);
    d4blank(out);
    if (copy)
      for (int j = 2; j <= fields; ++j) d4fieldJ(out, j)->assignField(*d4fieldJ(total, j));
    // Keys follow the running count of written rows: with 20 rows per page, rows 0 to 19 get
    // pageKey(1) and row 20 starts pageKey(2).
    outKey->assign(pageKey(rec / rows + 1));
    d4append(out);
    ++rec;
  };
  for (int rc = d4top(total); rc == 0; rc = d4skip(total, 1)) append(true);
  while (rec % rows != 0) append(false);
}

}  // namespace

std::string pageKey(long page) { return std::to_string(kFirstKey + page); }

bool buildResultPages(const std::string& totalPath, const std::string& selePath, int rowsPerPage, QString& why) {
  if (rowsPerPage < 1) {
    why = QStringLiteral("每页行数必须至少为1!");
    return false;
  }
  Code4 settings;
  Data4* total = openQuietly(settings, totalPath);
  if (!total) {
    why = QStringLiteral("分析结果文件无法打开:") + text::pathText(totalPath);
    code4close(&settings);
    return false;
  }
  Field4* key = d4fieldJ(total, 1);
  if (!key || key->type() != 'C' || key->len() < 9) {
    why = QStringLiteral("分析结果文件的第1个字段不能存放分页号:") + text::pathText(totalPath);
    d4close(total);
    code4close(&settings);
    return false;
  }
  const long records = d4recCount(total);
  // This rounds up: 41 records at 20 rows per page give 3 pages, and the rewritten result is
  // padded to 60 rows. An empty result gives 0 pages and an empty page table.
  const long pages = (records + rowsPerPage - 1) / rowsPerPage;

  StagedFiles staged(settings);
  Field4info seleFields;
  seleFields.add("SA01", 'C', 9);
  seleFields.add("SA02", 'C', 40);
  seleFields.add("STAT", 'C', 1);
  Data4* sele = staged.stage(selePath, seleFields);
  bool ok = sele != nullptr;
  if (ok) {
    for (long p = 1; p <= pages; ++p) {
      d4appendStart(sele, 0);
      d4blank(sele);
      d4fieldJ(sele, 1)->assign(pageKey(p));
      d4fieldJ(sele, 2)->assign(*text::encode(QStringLiteral("第%1分页").arg(p)));
      d4append(sele);
    }
  }
  if (ok && !alreadyPaged(total, key, rowsPerPage)) {
    Data4* out = staged.stage(totalPath, Field4info(*total));
    ok = out != nullptr;
    if (ok) writePaged(total, out, rowsPerPage);
  }
  d4close(total);
  if (ok) ok = staged.commit();
  else staged.discard();
  if (!ok) why = QStringLiteral("分页文件无法写入:") + text::pathText(selePath);
  code4close(&settings);
  return ok;
}

}  // namespace quelvora
