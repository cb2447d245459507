// Temporary: opens the statistics and the chart over a fixture result on a
// real display, to be driven by hand.
#include "analysis/stats/fx_chart_form.h"
#include "analysis/stats/stat_view_form.h"
#include "result_fixture.h"

#include <QApplication>

namespace {

using namespace quelvora;
using namespace statstest;

class Look : public ResultFixture {};

TEST_F(Look, Harness) {
  if (!qEnvironmentVariableIsSet("FXSTAT_LOOK")) GTEST_SKIP();
  ui::installSeam(nullptr);
  std::vector<ResultRow> rows = {{"合计", "1", {"1520.5", "310", "-42.25", "88"}}};
  const char* names[] = {"北京市", "天津市", "河北省", "山西省", "内蒙古自治区", "辽宁省"};
  for (int r = 0; r < 6; ++r)
    rows.push_back({names[r], std::to_string(r + 1),
                    {std::to_string(100 + r * 57.25), std::to_string(20 + (r * 13) % 31), std::to_string(-7.5 + r * 3),
                     std::to_string(10 + r * 2)}});
  rows.push_back({"", "", {}});
  makeResult({"工业总产值", "从业人员", "利润总额", "企业个数"}, rows);
  QWidget owner;
  owner.resize(1000, 700);
  owner.show();
  owner.activateWindow();
  ShowStatViewForm(registry_);
  ShowFXChartForm(result());
}

}  // namespace
