#pragma once
// The direct-report receive windows: a package of a sending unit's
// direct-report store rows ("直报数据包" into SDC/SDC1, "综合直报数据包" into
// MDC/MDC1) replaces every row of that unit in this installation's stores of
// the same tables and periods; no unit register is consulted or extended.
// Receiving is all or nothing: the new contents of every chosen store are
// built beside their files and renamed over them together, so a member that
// cannot be read or a store that cannot be written leaves every store as it
// was (the operator is told which). A member other than the store or its
// twin, or a store or twin given twice for one table and period, makes the
// package refused whole.
#include "exchange/receive/unpack_report_form.h"

#include <string>

class TCBGrid;

namespace receive {

class TUnpackBase : public TUnpackReportForm {
  Q_OBJECT

 public:
  explicit TUnpackBase(QWidget* owner = nullptr) : TUnpackBase(false, owner) {}

  int ShowPackage() override;
  void Unpack(const std::string& imagePath) override;

  // Creates the missing store files of a period (periodDir and yearDir end
  // with a separator): the store from the register (full name left out) and
  // the unit data file (unit code left out) under PARENT C9, and its twin
  // from the item file when that has more than one field. 0 when the
  // register or the unit data file cannot be opened or a file cannot be made.
  int CreateDirectTable(const std::string& periodDir, const std::string& yearDir);

 protected:
  TUnpackBase(bool comprehensive, QWidget* owner);
  bool comprehensive_;
};

class TUnpackComp : public TUnpackBase {
  Q_OBJECT

 public:
  explicit TUnpackComp(QWidget* owner = nullptr) : TUnpackBase(true, owner) {}
};

// The direct-report hubs' "&R.直报表接收".
void ShowUnpackBaseForm(TCBGrid* tableGrid);
void ShowUnpackCompForm(TCBGrid* tableGrid);

}  // namespace receive
