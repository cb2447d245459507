// Random walks over 分析表甲栏条件定义: a caption or a condition typed into a
// random cell of the condition grid, one that compiles or one that does
// not, survives every move of the mouse and the keys until the form closes
// (see tests/support/grid_walk.h).
#include "analysis/fxdef/fxcondi_form.h"
#include "data/grid/cb_grid.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"
#include "support/fx_work_tree.h"
#include "support/grid_walk.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

using namespace quelvora;
using namespace fxtest;

class ConditionWalks : public WorkTree {
 protected:
  void SetUp() override {
    WorkTree::SetUp();
    // The registry holds one table, JC0001 甲表, with data source "1", so the first-column button of
    // the registry opens its condition form.
    writeRegistry({{"JC0001", text::gbLiteral("甲表"), "1", "", "", "", "", "", "", "", "", ""}});
  }
  // ROW.DBF with 24 rows, each with its own caption and conditions, so that
  // the grid scrolls and a text stored in another row shows.
  void writeRows() const {
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r <= 24; ++r) {
      const std::string n = std::to_string(r);
      // Row r gets the caption ROWr, the 甲栏 condition H(13), a unit-code condition ending in the
      // last digit of r (r = 12 gives SA01=='110100002'), and 分列单位 "1" on odd rows only.
      rows.push_back({"ROW" + n, "H(13)", "SA01=='11010000" + std::string(1, static_cast<char>('0' + r % 10)) + "'",
                      r % 2 ? "1" : "0"});
    }
    testsupport::writeDbf(box() + "JC0001/ROW.DBF",
                          {{text::gbLiteral("汉字含义"), 'C', 60},
                           {text::gbLiteral("甲栏条件"), 'C', 127},
                           {text::gbLiteral("单位码条件"), 'C', 127},
                           {text::gbLiteral("分列单位"), 'C', 1}},
                          rows);
  }
};

TEST_F(ConditionWalks, ATypedConditionSurvivesEveryMoveOfTheForm) {
  // Each row is indexed by the grid column the walk lands on: 1 for captions, 2 for 甲栏 conditions,
  // 3 for unit-code conditions; in the last two rows the second entry pairs true with an empty
  // second text.
  const testsupport::TypedValue values[3][2] = {
      {{QStringLiteral("FOOD"), "FOOD", false}, {QStringLiteral("DRINK"), "DRINK", false}},
      {{QStringLiteral("Q(11)"), "Q(11)", false}, {QStringLiteral("Z(13)"), "", true}},
      {{QStringLiteral("SA01=='110200001'"), "SA01=='110200001'", false}, {QStringLiteral("SA01="), "", true}},
  };
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // ROW.DBF is rewritten for every seed, so each walk starts on the same 24 rows whatever the
    // previous walk stored.
    writeRows();
    seam_.events.clear();
    const bool reached = withActiveForm<TFXCondiForm>([](TFXRegForm* reg) { reg->firstLan->click(); },
                                                       [&](TFXCondiForm* f) {
      TCBGrid* grid = f->condGrid;
      int checks = 0;
      const auto check = grid->OnLeaveCell;
      // The form's own leave check is kept and called through, and each call is counted so the
      // walk can compare checks made with moves taken.
      grid->OnLeaveCell = [&checks, check](int column, std::string& value) {
        ++checks;
        return check(column, value);
      };
      testsupport::ModalCloser closer(*f);
      testsupport::GridWalk::Window win;
      win.window = f;
      win.grid = grid;
      win.file = f->rows();
      win.cursor = [grid] {
        const colInfo* c = grid->column(grid->Col());
        // The position is the record number paired with the field number of the current column, or
        // 0 when the column has no info.
        return std::make_pair(static_cast<long>(grid->recordPos), c ? c->fieldNo : 0);
      };
      win.refusals = [this] { return seam_.count(testsupport::SeamEvent::Information); };
      win.checks = [&checks] { return checks; };
      win.closes = {
          {"C.关 闭 by the mouse",
           [f] { testsupport::Pointer(*f).click(f->OKButton->mapTo(f, f->OKButton->rect().center())); }},
          {"the title bar's close", [f] { f->close(); }},
          {"reject()", [f] { f->reject(); }},
          {"Esc", [f] { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f, Qt::Key_Escape); }},
      };
      testsupport::GridWalk walk(win, seed);
      grid->setFocus();
      // MoveBy is relative, so moving by the target minus recordPos lands on row 1 +
      // walk.below(24) wherever the cursor stood.
      grid->MoveBy(1 + walk.below(24) - grid->recordPos);
      const int column = 1 + walk.below(3);
      grid->MoveCol(column);
      QApplication::processEvents();
      walk.run(values[column - 1][walk.below(2)], 30);
      // A form the walk left open is hidden so that withActiveForm can return to the next seed.
      if (f->isVisible()) f->hide();
    });
    ASSERT_TRUE(reached);
  }
}

}  // namespace
