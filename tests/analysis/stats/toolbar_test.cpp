// The result browser's toolbar opens the statistics and the chart over the
// result it shows, with the browser's own kernel and table definition.
#include "analysis/result/fx_view_form.h"
#include "analysis/stats/fx_chart_form.h"
#include "analysis/stats/fx_range_form.h"
#include "analysis/stats/stat_view_form.h"
#include "data/grid/cb_grid.h"
#include "result_fixture.h"
#include "support/kernel_globals.h"
#include "support/modal.h"
#include "support/pointer.h"
#include "support/tables/layout_builders.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

using namespace quelvora;
using namespace statstest;

// Fixture: writes FORM.TAB with two captions and one row name, then a result of a total row and
// three data rows, and drops the fixture's kernel so that the browser has to open the result with
// a kernel of its own.
class Toolbar : public ResultFixture {
 protected:
  void SetUp() override {
    ResultFixture::SetUp();
    testsupport::StandardLayoutSpec plan;
    plan.captions = {"ITEM1", "ITEM2"};
    plan.rowNames = {"ROW"};
    AnalysisMode = 0;  // the layout is made as the layout control makes a plain table's
    ASSERT_TRUE(testsupport::writeLayoutFile(tableDir() + "FORM.TAB", testsupport::standardLayout(plan)));
    // AnalysisMode goes back to 1 before makeResult, so only the layout file is written under mode
    // 0.
    AnalysisMode = 1;
    makeResult({"产值", "人数"}, {{"合计", "1", {"6", "60"}},
                                  {"甲", "1", {"1", "10"}},
                                  {"乙", "2", {"2", "20"}},
                                  {"丙", "3", {"3", "30"}}});
    // The browser opens the result with its own kernel.
    curKnl = nullptr;
    kernel_.reset();
    // TearDown sets ViewRowCount back to 0, after the fixture's own teardown, and then resets the
    // kernel globals.
    ViewRowCount = 10;
  }
  void TearDown() override {
    ResultFixture::TearDown();
    ViewRowCount = 0;
    testsupport::resetKernelGlobals();
  }
  // Clicks through the window at the centre of w, mapped into the window's coordinates, so the
  // click reaches w the way a user's would.
  static void click(QWidget& window, QWidget* w) {
    testsupport::Pointer(window).click(w->mapTo(&window, w->rect().center()));
  }
};

TEST_F(Toolbar, TheBrowserOpensTheStatisticsAndTheChartOfItsResult) {
  TFXViewForm form(nullptr, registry_, 10);
  // PrepareView gives 1 on success; on any other value the seam's last text is printed.
  ASSERT_EQ(form.PrepareView(), 1) << seam_.lastText().toStdString();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  bool stats = false;
  // The handler is registered before the button is clicked because the statistics form opens
  // modally during that click.
  testsupport::whenModal<TStatViewForm>([&](TStatViewForm* s) {
    stats = true;
    // Two items. The second item's sum is 10 + 20 + 30 = 60; if the total row were counted it
    // would be 120.
    ASSERT_EQ(s->statistics().size(), 2u);
    EXPECT_EQ(s->statistics()[1].sum, 60) << "the total row left out";
    click(*s, s->LMDButton2);
  });
  click(form, form.ToolbarButton972);
  EXPECT_TRUE(stats);

  bool chart = false;
  testsupport::whenModal<TFXRangeForm>([&](TFXRangeForm* range) {
    // The range opens on 4 rows (the total row plus three data rows) by 2 items; a start row of 2
    // leaves out the total row.
    EXPECT_EQ(range->endRowEdit->value(), 4);
    EXPECT_EQ(range->endColEdit->value(), 2);
    range->startRowEdit->setValue(2);
    // Nested because the chart opens modally from the range form's OK.
    testsupport::whenModal<TFXChartForm>([&](TFXChartForm* c) {
      chart = true;
      EXPECT_EQ(c->chartData().values, (std::vector<std::vector<double>>{{1, 10}, {2, 20}, {3, 30}}));
      EXPECT_EQ(c->chartData().pointNames, (std::vector<QString>{QStringLiteral("产值"), QStringLiteral("人数")}));
      click(*c, c->Button2);
    });
    click(*range, range->OKButton);
  });
  click(form, form.ToolbarButton971);
  EXPECT_TRUE(chart);
  EXPECT_EQ(seam_.beeps, 0);
}

}  // namespace
