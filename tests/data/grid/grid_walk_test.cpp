// Random walks over a record grid in a dialog: a value typed into a random
// cell, taken or refused, survives every move of the mouse and the keys
// until the dialog closes (see tests/support/grid_walk.h).
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"

#include "tests/platform/dbf/dbf_test_util.h"
#include "tests/support/grid_walk.h"
#include "tests/support/scripted_seam.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

using dbftest::codesTable;
using dbftest::rowsUpTo;

// The cell refuses "no" (its check) and, in the number column, "-" (its save).
TEST(GridWalks, ATypedCellSurvivesEveryMoveOfTheDialog) {
  // Each row belongs to one of the three columns the walk may pick. The second value in each row
  // is one the comment above says is refused. The accepted number 77 is listed with 77.00 beside
  // it.
  const testsupport::TypedValue values[3][2] = {
      {{QStringLiteral("X9"), "X9", false}, {QStringLiteral("no"), "", true}},
      {{QStringLiteral("ok"), "ok", false}, {QStringLiteral("no"), "", true}},
      {{QStringLiteral("77"), "77.00", false}, {QStringLiteral("-"), "", true}},
  };
  // Each seed drives one walk. Every walk builds its own temporary tables, seam and dialog, so
  // nothing carries over from one seed to the next.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    dbftest::TempDir dir;
    Code4 code;
    dbftest::quiet(code);
    testsupport::ScriptedSeam seam;
    ui::ScopedSeam scoped{seam};
    Data4* data = codesTable(code, dir.file("c.dbf"), rowsUpTo(40));
    // A second table of 3 rows feeds the other grid in the dialog.
    Data4* other = codesTable(code, dir.file("o.dbf"), rowsUpTo(3));
    {
      // The dialog lives in its own block, so it and every child widget are destroyed before
      // d4close closes the tables they show.
      QDialog window;
      auto* tools = new QToolBar(&window);
      tools->addAction(QStringLiteral("工具"));
      auto* grid = new TCBGrid(&window);
      grid->setObjectName("grid");
      auto* second = new TCBGrid(&window);
      second->setObjectName("second");
      auto* combo = new QComboBox(&window);
      combo->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
      // The ampersand gives the dialog a mnemonic on Alt+A.
      auto* button = new QPushButton(QStringLiteral("&A.动作"), &window);
      auto* shortcut = new QAction(&window);
      shortcut->setShortcut(Qt::Key_F9);
      window.addAction(shortcut);
      auto* layout = new QVBoxLayout(&window);
      layout->setMenuBar(tools);
      layout->addWidget(grid, 2);
      layout->addWidget(second, 1);
      layout->addWidget(combo);
      layout->addWidget(button);
      grid->SetOptions(grid->Options() | goEditing);
      grid->SetDataFile(data);
      second->SetDataFile(other);
      grid->searchMode = 1;
      grid->searchText = "0";  // F4 finds the next record
      int checks = 0, refused = 0;
      // Every check of a cell being left is counted. Only the text "no" is refused, and it is
      // counted as a refusal.
      grid->OnLeaveCell = [&](int, std::string& v) {
        ++checks;
        if (v != "no") return true;
        ++refused;
        return false;
      };
      window.resize(520, 640);
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

      testsupport::GridWalk::Window w;
      w.window = &window;
      w.grid = grid;
      w.file = data;
      // The walk reads the cursor as the record position paired with the field number of the
      // current column.
      w.cursor = [grid] { return std::make_pair(static_cast<long>(grid->recordPos), grid->column(grid->Col())->fieldNo); };
      // A refusal is either a refused check or a shown text that holds the save-failure phrase,
      // since the number column refuses "-" only when it saves.
      w.refusals = [&] {
        int saves = 0;
        for (const QString& t : seam.shownTexts()) saves += t.contains(QStringLiteral("未能保存"));
        return refused + saves;
      };
      w.checks = [&checks] { return checks; };
      w.mayClick = [](QWidget*) { return true; };
      testsupport::GridWalk walk(w, seed);
      grid->setFocus();
      // MoveBy takes a distance, so the random target record is turned into a move from the
      // current position.
      grid->MoveBy(1 + walk.below(40) - grid->recordPos);
      const int column = 1 + walk.below(3);
      grid->MoveCol(column);
      // The value is picked from the chosen column's row, so the number column only ever gets 77
      // or "-".
      const testsupport::TypedValue& value = values[column - 1][walk.below(2)];
      SCOPED_TRACE("seed " + std::to_string(seed));
      walk.run(value, 40);
      window.hide();
    }
    d4close(data);
    d4close(other);
  }
}

}  // namespace
