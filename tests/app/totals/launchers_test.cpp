// The aggregation launchers as the main window starts them (period dialog,
// questions, filter dialog) and the filter dialogs' checks.
#include "totals_fixture.h"

#include "app/browse/comp_input.h"
#include "app/browse/view_windows.h"
#include "app/main_buttons.h"
#include "app/totals/condi_form.h"
#include "app/totals/direct_total.h"
#include "support/tables/layout_builders.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using namespace totalstest;
using testsupport::SeamEvent;

// Runs act on the modal dialog once it is shown (from within its exec).
void whenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_TRUE(w);
    act(w);
  });
}

// Closes the result window of type W when it is the modal dialog, counting it.
template <typename W>
std::function<void(QWidget*)> closeView(int* shown) {
  return [shown](QWidget* w) {
    auto* view = qobject_cast<W*>(w);
    ASSERT_TRUE(view) << w->metaObject()->className();
    ++*shown;
    view->close();
  };
}

// Chooses the second period in the period dialog, then runs next (if any)
// on the dialog that follows.
void choosePeriodTwo(std::function<void(QWidget*)> next = {}) {
  whenModal([next](QWidget* w) {
    auto* form = qobject_cast<TQiForm*>(w);
    ASSERT_TRUE(form);
    form->items.at(1)->setChecked(true);
    if (next) whenModal(next);
    form->LMDButton1->click();
  });
}

struct Launch : Totals {
  std::unique_ptr<TCBGrid> tableGrid = std::make_unique<TCBGrid>();
  Launch() {
    tableGrid->SetDataFile(tableList);  // on the first table, C10201
    d4top(tableList);
    // The layout the result windows show.
    EXPECT_TRUE(totalstest::writeStandardLayout(inst));
  }
  ~Launch() { tableGrid.reset(); }
  QStringList texts() const {
    QStringList out;
    for (const auto& e : seam.events)
      if (e.kind == SeamEvent::Information || e.kind == SeamEvent::Question) out << e.text;
    return out;
  }
};

TEST(AggregationLaunchers, BaseAggregationAsksItsQuestionsAndRunsOnce) {
  Launch l;
  l.choose(zemb::UnitKind::Base);
  l.enter("SDATA.DBF", U1, {{"1", "2"}});
  l.enter("SDATA.DBF", U2, {{"10", "20"}});
  zemb::TotalFilters filters{"x", "y", "z", "w"};

  // Base data not checked: "否" clears flag 7 and stops.
  setTabStat(T, P, statBaseTotalled, 1);
  l.seam.answers = {false};
  choosePeriodTwo();
  zemb::runBaseTotal(l.tableGrid.get(), filters);
  EXPECT_EQ(l.texts(), QStringList{QStringLiteral("有数据没有填好的单位或校核不平的单位,继续汇总吗?")});
  EXPECT_EQ(getTabStat(T, P, statBaseTotalled), 0);
  EXPECT_EQ(filters.cell, "x");

  // "是": aggregated with STAT "1"; no filter; the texts are cleared; the
  // result is shown.
  l.seam.events.clear();
  l.seam.answers = {true, false};
  int views = 0;
  choosePeriodTwo(closeView<zemb::compInput>(&views));
  zemb::runBaseTotal(l.tableGrid.get(), filters);
  EXPECT_EQ(views, 1);
  EXPECT_EQ(l.texts(), (QStringList{QStringLiteral("有数据没有填好的单位或校核不平的单位,继续汇总吗?"),
                                    QStringLiteral("要加入汇总过滤条件吗?")}));
  EXPECT_EQ(filters.cell, "");
  EXPECT_EQ(rowsOf(l.file("MSELE.DBF"), zemb::baseTotalUnit), (Rows{{gb("基层汇总数据"), "1", "1"}}));
  EXPECT_EQ(rowsOf(l.file("MDATA.DBF"), zemb::baseTotalUnit).at(0).at(1), "11.00");

  // Made already: "否" at the second question shows the result.
  l.seam.events.clear();
  setTabStat(T, P, statBaseChecked, 1);
  l.seam.answers = {false};
  choosePeriodTwo(closeView<zemb::compInput>(&views));
  zemb::runBaseTotal(l.tableGrid.get(), filters);
  EXPECT_EQ(views, 2);
  EXPECT_EQ(l.texts(), QStringList{QStringLiteral("本期数据已经汇总,重新汇总吗?")});

  // Again, with a filter typed into the dialog: only the second unit.
  l.seam.events.clear();
  l.seam.answers = {true, true};
  choosePeriodTwo([&views](QWidget* w) {
    auto* form = qobject_cast<zemb::TCondiForm*>(w);
    ASSERT_TRUE(form);
    whenModal(closeView<zemb::compInput>(&views));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("汇总过滤条件定义"));
    EXPECT_EQ(form->IVAR->count(), 2);
    form->inputCode->setText(QStringLiteral("SA01=='000000002'"));
    form->inputHz->setText(QStringLiteral("二厂"));
    form->LMDButton1->click();
  });
  zemb::runBaseTotal(l.tableGrid.get(), filters);
  EXPECT_EQ(filters.unitCode, "SA01=='000000002'");
  EXPECT_EQ(filters.note, gb("二厂"));
  EXPECT_EQ(rowsOf(l.file("MSELE.DBF"), zemb::baseTotalUnit), (Rows{{gb("基层汇总数据"), "1", "2"}}));
  EXPECT_EQ(rowsOf(l.file("MDATA.DBF"), zemb::baseTotalUnit).at(0).at(1), "10.00");
  EXPECT_EQ(views, 3);
}

TEST(AggregationLaunchers, ComprehensiveAggregationOffersTheBrowseAndAsksAboutBalance) {
  Launch l;
  l.choose(zemb::UnitKind::Comp);
  l.enter("MDATA.DBF", C1, {{"5"}});
  zemb::TotalFilters filters{"", "keep", "", ""};
  setTabStat(T, P, statCompTotalled, 1);

  // "汇总", unbalanced, "否": flag 8 cleared.
  l.seam.answers = {true, false};
  choosePeriodTwo();
  zemb::compTotal(l.tableGrid.get(), filters);
  EXPECT_EQ(l.texts().last(), QStringLiteral("数据校核不平或未填完,继续汇总吗?"));
  EXPECT_EQ(getTabStat(T, P, statCompTotalled), 0);

  // Balanced: the totals are made and shown (computed again, "是"); the
  // classification text is left alone.
  int views = 0;
  l.seam.events.clear();
  setTabStat(T, P, statCompChecked, 1);
  l.seam.answers = {false};
  choosePeriodTwo(closeView<zemb::viewInput>(&views));
  zemb::compTotal(l.tableGrid.get(), filters);
  EXPECT_EQ(views, 1);
  EXPECT_EQ(l.texts(), (QStringList{QStringLiteral("要加入汇总过滤条件吗?"),
                                    QStringLiteral("计算所有填报单位的数据吗?")}));
  EXPECT_EQ(rows(l.file("TOTAL.DBF")).at(0).at(1), "5.00");
  EXPECT_EQ(getTabStat(T, P, statCompTotalled), 1);

  // Made: "浏览" shows them without aggregating.
  l.seam.events.clear();
  l.seam.answers = {false};
  choosePeriodTwo(closeView<zemb::viewInput>(&views));
  zemb::compTotal(l.tableGrid.get(), filters);
  EXPECT_EQ(views, 2);
  EXPECT_EQ(l.texts(), (QStringList{QStringLiteral("您想进行汇总,还是想浏览汇总结果?"),
                                    QStringLiteral("计算所有填报单位的数据吗?")}));
  EXPECT_EQ(filters.classification, "keep");
}

// Clicks the widget that lies at the middle of w, as the mouse would.
void clickOn(QWidget* w) {
  QWidget* window = w->window();
  if (!window->isActiveWindow()) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  const QPoint at = w->mapTo(window, w->rect().center());
  QWidget* hit = window->childAt(at);
  ASSERT_TRUE(hit);
  QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, at));
}

// Clicks into an edit, empties it and types the text.
void typeInto(QLineEdit* edit, const QString& text) {
  clickOn(edit);
  ASSERT_TRUE(edit->hasFocus());
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  // Key by key, as typed (Chinese characters arrive as the key's text).
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

TEST(AggregationLaunchers, TheComprehensiveFilterDialogTakesConditionsOnTheUnitsRows) {
  Launch l;
  l.enterCompUnits("1");
  setTabStat(T, P, statCompChecked, 1);
  zemb::TotalFilters filters;
  l.seam.answers = {true, false};  // a filter; the totals browse does not compute
  int views = 0;
  choosePeriodTwo([&](QWidget* w) {
    auto* form = qobject_cast<zemb::TCompCondiForm*>(w);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("综合单位汇总过滤条件定义"));
    // A field of neither file and a condition without a comparison keep the
    // dialog open.
    for (const char* refused : {"SA01>'0'", "A1"}) {
      typeInto(form->inputCode, QString::fromLatin1(refused));
      clickOn(form->LMDButton1);
      EXPECT_TRUE(form->isVisible()) << refused;
    }
    typeInto(form->inputCode, QStringLiteral("A1>50"));
    typeInto(form->inputHz, QStringLiteral("大单位"));
    whenModal(closeView<zemb::viewInput>(&views));
    clickOn(form->LMDButton1);
  });
  zemb::compTotal(l.tableGrid.get(), filters);
  EXPECT_EQ(views, 1);
  EXPECT_EQ(filters.unitCode, "A1>50");
  EXPECT_EQ(filters.note, gb("大单位"));
  EXPECT_EQ(rows(l.file("TOTAL.DBF")).at(0).at(1), "100.00");
  EXPECT_EQ(rows(l.file("TOTAL1.DBF")).at(0).at(0), "10.00");
  EXPECT_EQ(getTabStat(T, P, statCompTotalled), 1);
}

TEST(AggregationLaunchers, ATableCodeThatNamesNoFilesIsReportedOnce) {
  Launch l;
  d4appendStart(l.tableList, 0);
  d4blank(l.tableList);
  d4fieldJ(l.tableList, 1)->assign("c1/201");
  d4fieldJ(l.tableList, 3)->assign("2");
  d4append(l.tableList);
  l.tableGrid->Adjust();
  l.tableGrid->Last();
  zemb::TotalFilters filters{"x", "y", "z", "w"};
  const std::vector<std::function<void()>> launchers = {
      [&] { zemb::runBaseTotal(l.tableGrid.get(), filters); },
      [&] { zemb::compTotal(l.tableGrid.get(), filters); },
      [&] {
        l.tableGrid->setRecNo();
        zemb::directTotal(*l.def, P, filters);
      },
  };
  for (const auto& launch : launchers) {
    l.seam.events.clear();
    // No period dialog: one that comes up is a failure and is closed.
    QTimer::singleShot(0, [] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "a dialog came up: " << w->metaObject()->className();
        w->close();
      }
    });
    launch();
    QApplication::processEvents();
    EXPECT_EQ(l.texts(), QStringList{QStringLiteral("表号不合法:c1/201")});
  }
  EXPECT_EQ(filters.cell, "x");
}

TEST(AggregationLaunchers, TheFilterDialogAcceptsOnlyConditionsThatCompile) {
  Totals t;
  t.choose(zemb::UnitKind::Base);
  zemb::TCondiForm form({t.file("SDATA.DBF"), 3, 3, t.file("SSELE.DBF")});
  ASSERT_EQ(form.prepare(), 1);
  form.show();
  struct Case {
    const char* classification;
    const char* cell;
    const char* unit;
    bool accepted;
  } cases[] = {
      {"H(13", "", "", false},           // the classification condition does not compile
      {"", "H9L1>0", "", false},         // row 9 is outside the table
      {"", "H1L1>", "", false},          // does not parse
      {"", "", "SA01", false},           // no comparison
      {"", "", "SA01>=", false},         // does not parse
      {"", "", "A1>50", false},          // the run asks the unit list, which has no A1
      {"", "", "STAT=='2'", true},
      {"H(13)", "H1L1>0", "SA01>='0'", true},
  };
  // A character GB2312 lacks is refused with a message.
  form.inputHz->setText(QStringLiteral("€"));
  form.LMDButton1->click();
  EXPECT_EQ(form.accepted_, 0);
  EXPECT_TRUE(t.seam.lastText().contains(QStringLiteral("不能使用"))) << t.seam.lastText().toStdString();
  form.inputHz->clear();
  for (const Case& c : cases) {
    form.accepted_ = 0;
    form.inputCondition->setText(QString::fromLatin1(c.classification));
    form.inputDVar->setText(QString::fromLatin1(c.cell));
    form.inputCode->setText(QString::fromLatin1(c.unit));
    form.LMDButton1->click();
    EXPECT_EQ(form.accepted_ == 1, c.accepted) << c.classification << c.cell << c.unit;
  }
}

// A unit's name with the middle dot (A1A4, as input methods type "·"): the
// condition typed with it is taken as those bytes and restricts the
// aggregation to that unit; one with 镕, which GB2312 lacks, is refused at
// 确定, named once, and nothing runs until it is mended.
TEST(AggregationLaunchers, AConditionWithTheMiddleDotIsTakenAsGb2312Has) {
  Launch l;
  l.choose(zemb::UnitKind::Base);
  l.enter("SDATA.DBF", U1, {{"1", "2"}});
  l.enter("SDATA.DBF", U2, {{"10", "20"}});
  const std::string name = "\xB1\xA6\xA1\xA4\xB8\xD6\xB3\xA7";  // 宝·钢厂
  l.set("SSELE.DBF", U2, "SA02", name);
  setTabStat(T, P, statBaseChecked, 1);
  zemb::TotalFilters filters;
  l.seam.answers = {true};  // 要加入汇总过滤条件吗?
  int views = 0;
  QStringList refused;
  bool keptOpen = false;
  choosePeriodTwo([&](QWidget* w) {
    auto* form = qobject_cast<zemb::TCondiForm*>(w);
    ASSERT_TRUE(form);
    typeInto(form->inputCode, QString::fromUtf8("SA02==\"宝镕钢厂\""));
    l.seam.events.clear();
    l.seam.beeps = 0;
    clickOn(form->LMDButton1);
    keptOpen = form->isVisible();
    refused = l.texts();
    EXPECT_EQ(l.seam.beeps, 1);
    typeInto(form->inputCode, QString::fromUtf8("SA02==\"宝·钢厂\""));
    whenModal(closeView<zemb::compInput>(&views));
    clickOn(form->LMDButton1);
    if (form->isVisible()) {
      ADD_FAILURE() << "refused: " << l.seam.lastText().toStdString();
      whenModal(closeView<zemb::compInput>(&views));
      form->reject();
    }
  });
  zemb::runBaseTotal(l.tableGrid.get(), filters);
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(refused, QStringList{QString::fromUtf8("条件中的字符\"镕\"不能使用!")});
  EXPECT_EQ(filters.unitCode, "SA02==\"" + name + "\"");
  EXPECT_EQ(rowsOf(l.file("MSELE.DBF"), zemb::baseTotalUnit), (Rows{{gb("基层汇总数据"), "1", "2"}}));
  EXPECT_EQ(rowsOf(l.file("MDATA.DBF"), zemb::baseTotalUnit).at(0).at(1), "10.00");
  EXPECT_EQ(views, 1);
}

TEST(AggregationLaunchers, TheMainWindowStartsTheAggregations) {
  const zemb::Launchers launchers = zemb::programLaunchers();
  EXPECT_TRUE(launchers[zemb::btBaseTotal]);
  EXPECT_TRUE(launchers[zemb::btBaseInput]);
  EXPECT_TRUE(launchers[zemb::btCompTotal]);
  EXPECT_TRUE(launchers[zemb::btBTCheck]);
}

}  // namespace
