#pragma once
// Comprehensive data entry "综合表数据录入" (compInput): the data-entry window
// over the comprehensive units' data MDATA/MDATA1 and their list MSELE. It
// also shows the result of base aggregation, the rows of the pseudo-unit
// 999999998. When it closes, the table status says whether every unit taking
// part in the aggregation is balanced.
#include "app/input/input_window.h"

#include <string>

class Data4;

namespace zemb {

class compInput : public TInputWindow {
  Q_OBJECT
 public:
  // fromBaseTotal 1: opened to show the base-aggregation result.
  compInput(QWidget* owner, int fromBaseTotal);

  // 1 when the window may be shown, 0 after a message.
  int prepare() override;
  // The calculation formulas once for the current unit.
  void computeCurrent();
  // Status flag 6 from the unit list (8 and 9 cleared when unbalanced).
  void updateTableStat();

  int fromBaseTotal = 0;
};

// Whether the comprehensive units are balanced: every unit with HZ 1 has
// STAT 2, the pseudo-unit 999999998 with STAT 0 passing while no base unit
// is chosen; units with any other HZ are not looked at. STAT and HZ read as
// numbers (blank is 0). The list is put back on its record.
bool compUnitsBalanced(Data4* unitList, bool baseUnitsChosen);

// The launcher of "&T.综合表处理" on the current table: the refusals, the
// period, the window, the table status after it closed.
void runCompInput();
// The same for the yearly report (period 0, no question), read-only: the
// folded values are shown as they are, nothing is computed or written.
void runYearCompInput();
// Shows the base-aggregation result of the period with the description as
// a condition text (GB2312) over the table; the caller holds the table row.
void runBaseTotalView(int period, const std::string& description);

}  // namespace zemb
