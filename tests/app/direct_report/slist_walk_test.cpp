// Random walks over 基层填报单位管理: a code typed into a random code cell of
// the unit list, one the code lists hold or one they lack, survives every
// move of the mouse and the keys until the window closes (see
// tests/support/grid_walk.h). A code the lists lack offers the code list,
// whose Cancel leaves the cell empty: the empty code is then what the cell
// holds.
#include "../browse/browse_fixture.h"
#include "code_lists_fixture.h"

#include "app/direct_report/direct_stores.h"
#include "app/direct_report/slist_form.h"
#include "data/grid/cb_grid.h"
#include "support/grid_walk.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

using namespace totalstest;

// Sixteen base units, so that the list scrolls.
testsupport::InstallationSpec manyUnits() {
  testsupport::InstallationSpec s = totalsSpec();
  const std::vector<std::string> codes[] = {{"1300000", "110100"}, {"1302000", "110200"}, {"1302001", "110000"}};
  for (int i = 3; i <= 16; ++i) {
    const std::string n = std::to_string(i);
    s.baseUnits.push_back({std::string(9 - n.size(), '0') + n, gb("厂") + n, gb("工厂") + n,
                           codes[static_cast<std::size_t>(i % 3)]});
  }
  return s;
}

TEST(UnitListWalks, ATypedCodeSurvivesEveryMoveOfTheWindow) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Totals t(manyUnits());
    t.choose(zemb::UnitKind::Base);
    setTabStat(T, P, statBaseChecked, 1);
    ASSERT_EQ(zemb::fillSDC(T, P), 1);
    directtest::writeCodeLists();
    t.table(T);
    TSlistForm form{P};
    ASSERT_EQ(form.buildList(), 1);
    ASSERT_EQ(form.openList(), 1);
    TCBGrid* grid = form.grid;
    Data4* list = grid->dataFile;
    ASSERT_EQ(d4recCount(list), 16);
    const int h = d4fieldNumber(list, "H"), q = d4fieldNumber(list, "Q");
    ASSERT_GT(h, 0);
    ASSERT_GT(q, 0);
    int checks = 0;
    const auto check = grid->OnLeaveCell;
    grid->OnLeaveCell = [&checks, check](int column, std::string& value) {
      ++checks;
      return check(column, value);
    };
    grid->searchMode = 1;
    grid->searchText = "0000000";  // F4 finds the next unit
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    testsupport::ModalCloser closer(form);
    testsupport::GridWalk::Window win;
    win.window = &form;
    win.grid = grid;
    win.file = list;
    win.cursor = [grid] {
      const colInfo* c = grid->column(grid->Col());
      return std::make_pair(static_cast<long>(grid->recordPos), c ? c->fieldNo : 0);
    };
    win.refusals = [&closer] { return closer.closed("TCodeFindForm"); };
    win.checks = [&checks] { return checks; };
    win.afterRefusal = [](const testsupport::TypedValue&) {
      return std::optional<testsupport::TypedValue>(testsupport::TypedValue{QString(), "", false});
    };
    win.closes = {
        {"X.关闭 by the mouse",
         [&form] { testsupport::Pointer(form).click(form.CloseButton->mapTo(&form, form.CloseButton->rect().center())); }},
        {"the title bar's close", [&form] { form.close(); }},
        {"Esc",
         [&form] { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Escape); }},
    };
    testsupport::GridWalk walk(win, seed);
    grid->setFocus();
    grid->MoveBy(1 + walk.below(16) - grid->recordPos);
    const bool industry = walk.below(2) == 0;
    for (int c = 1; c < grid->ColCount(); ++c)
      if (grid->column(c)->fieldNo == (industry ? h : q)) grid->MoveCol(c);
    QApplication::processEvents();
    const testsupport::TypedValue values[] = {
        {industry ? QStringLiteral("1302") : QStringLiteral("1101"), industry ? "1302" : "1101", false},
        {QStringLiteral("8888"), "", true}};
    walk.run(values[walk.below(2)], 30);
    form.hide();
  }
}

}  // namespace
