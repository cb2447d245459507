#pragma once
// The yearly report of one table: the data of chosen periods folded into the
// table's period directory "00", where the ordinary windows show it as
// period 0. Each column folds by its year-fold kind: "1" the mean over the
// chosen periods, "2" the value of the last chosen period, any other the
// sum; supplementary items are always summed.
//
// The yearly files (the data, the items and, for the base and comprehensive
// sources, the unit list) are written beside their places and renamed in
// together: a fold that fails leaves the earlier yearly files as they were
// and tells the operator so.
#include "platform/dbf/dbf.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

class diskTab;

namespace zemb {

// One data source of a yearly report.
struct YearSource {
  const char* caption;     // UTF-8
  const char* sourceName;  // the period data file
  const char* itemName;    // the period item file
  const char* keyField;    // the unit code, LN for the totals
  int firstColumn;         // field number of the first column in the source
  bool totals;             // totals mode: rows numbered 1..n, no unit list
  const char* listName;    // the yearly unit list (none in totals mode)
  const char* registerName;
};

// "基层数据", "综合数据", "综合汇总数据" in that order.
const std::array<YearSource, 3>& yearSources();

// One fold run: its own database settings, the chosen periods and the files
// it has open; everything is closed when the run ends.
class makeTotalNianBao {
 public:
  // periods: the chosen periods (1-based), ascending.
  makeTotalNianBao(diskTab& def, std::vector<int> periods);
  ~makeTotalNianBao();
  makeTotalNianBao(const makeTotalNianBao&) = delete;
  makeTotalNianBao& operator=(const makeTotalNianBao&) = delete;

  // Builds the yearly files of the definition's current table from the
  // source; 1 when they are in place, 0 when nothing changed (the operator
  // has been told why).
  int fold(const std::string& sourceName, const std::string& itemName, const std::string& keyField,
           int firstColumn, bool totalsMode);
  int fold(const YearSource& source);

 private:
  struct Run;
  bool fail(const QString& why);

  diskTab& def_;
  Code4 settings_;
  std::vector<int> periods_;
  int periodCount_ = 0;
};

}  // namespace zemb
