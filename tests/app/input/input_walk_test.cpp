// Random walks over 数据录入: a value typed into a random cell of a unit,
// taken or refused, survives every move of the mouse and the keys, the unit
// arrows included, until the window closes (see tests/support/grid_walk.h).
#include "input_fixture.h"

#include "app/input/input_window.h"
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "support/grid_walk.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace totalstest;

TEST(InputWalks, ATypedCellSurvivesEveryMoveOfTheWindow) {
  const testsupport::TypedValue values[] = {{QStringLiteral("999"), "999.00", false},
                                            {QStringLiteral("-"), "", true}};
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Input t;
    // Every cell holds a value of its own, so that one written elsewhere shows.
    t.enter("SDATA.DBF", U1, {{"11", "12", "13"}, {"21", "22", "23"}, {"31", "32", "33"}});
    t.enter("SDATA.DBF", U2, {{"41", "42", "43"}, {"51", "52", "53"}, {"61", "62", "63"}});
    diskTab& def = t.table(T);
    {
      zemb::TInputWindow w;
      w.period = P;
      ASSERT_EQ(w.prepareBase(def), 1);
      w.show();
      w.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
      TCBGrid* grid = w.grid;
      ASSERT_TRUE(grid);
      Data4* data = w.knl->dataFile;
      ASSERT_EQ(grid->mainFile, data);

      testsupport::GridWalk::Window win;
      win.window = &w;
      win.grid = grid;
      win.file = data;
      // The record of the unit's row the grid stands on (SA01, then LN).
      win.cursor = [&w, grid, data] {
        const testsupport::FieldTable all = testsupport::fieldsOf(data);
        long rec = 0;
        for (std::size_t r = 0; r < all.size() && rec == 0; ++r)
          if (all[r][0] == w.knl->unitCode && all[r][1] == std::to_string(grid->recordPos))
            rec = static_cast<long>(r) + 1;
        const colInfo* c = grid->column(grid->Col());
        return std::make_pair(rec, c ? c->fieldNo : 0);
      };
      win.refusals = [&t] {
        int n = 0;
        for (const QString& text : t.texts()) n += text.contains(QStringLiteral("未能保存"));
        return n;
      };
      // The unit arrows move the window's record; the other buttons start
      // work the walk does not follow.
      win.mayClick = [&w](QWidget* target) {
        for (QWidget* arrow : {w.TopButton, w.PrevButton, w.NextButton, w.BottomButtn})
          if (target == arrow) return true;
        return !qobject_cast<QAbstractButton*>(target);
      };
      win.closes = {
          {"关 闭 by the mouse",
           [&w] { testsupport::Pointer(w).click(w.CloseButton->mapTo(&w, w.CloseButton->rect().center())); }},
          {"the title bar's close", [&w] { w.close(); }},
          {"Esc", [&w] { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape); }},
      };
      testsupport::ModalCloser closer(w);
      testsupport::GridWalk walk(win, seed);
      if (walk.below(2) == 1) w.NextButton->click();
      grid->setFocus();
      QApplication::processEvents();
      grid->MoveBy(1 + walk.below(3) - grid->recordPos);
      grid->MoveCol(1 + walk.below(3));
      QApplication::processEvents();
      walk.run(values[walk.below(2)], 30);
      w.hide();
    }
    def.releaseAll();
  }
}

}  // namespace
