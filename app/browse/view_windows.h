#pragma once
// The two browse windows over view copies (see view_copies.h):
//  - viewReport "上报数据浏览", the upward report in its own layout ("._AB")
//    with the upward-report formulas; closing it recomputes, checks (status
//    flag 9) and stores the copy back into REPORT/REPORT1;
//  - viewInput "综合汇总数据浏览", the comprehensive totals in the table's
//    layout; its launcher stores the copy back into TOTAL/TOTAL1.
// Both show the one pseudo-unit: the unit buttons are hidden.
#include "app/browse/view_copies.h"
#include "app/input/input_window.h"

#include <optional>
#include <string>

namespace zemb {

class viewReport : public TInputWindow {
  Q_OBJECT
 public:
  explicit viewReport(QWidget* owner = nullptr);
  ~viewReport() override;

  int prepare() override;
  // The upward report's calculation formulas for the unit, without asking.
  void compute() override;
  // The upward report's check formulas: 1 when balanced. Sets status flag 9
  // (also without check formulas, then returning 0); an unbalanced report
  // shows the viewer modally and clears it.
  int checkReport();
  // Recomputes, checks and stores the copy back.
  void afterInput() override;

  ViewFiles files;
};

class viewInput : public TInputWindow {
  Q_OBJECT
 public:
  explicit viewInput(QWidget* owner = nullptr);

  int prepare() override;
  // After the window closed: the changed totals back into TOTAL/TOTAL1.
  StoreResult storeTotals();

  ViewFiles files;
};

// The description of the totals view: the description (GB2312) followed by
// "  期别: <year>年<period name>" for the table's frequency letter, the
// description cut so that the whole stays within 255 bytes.
std::string totalViewDescription(const std::string& description, char frequency, int period,
                                 const std::string& year);

// Shows the upward report of the period (after it was made).
void runUpReportView(int period);
// Shows the comprehensive totals of the period; a description (GB2312; none
// from a plain browse) gets the period appended and shows over the table.
void runTotalView(int period, const std::optional<std::string>& description);
// The same for the yearly report: the unit controls disabled and the grid
// not editable; the totals are computed only after "是" to the question on
// opening or with "&C.公式计算", and what was computed is stored back.
void runYearTotalView(int period, const std::optional<std::string>& description);

}  // namespace zemb
