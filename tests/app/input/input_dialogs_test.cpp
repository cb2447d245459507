// The three dialogs of the data-entry window: the completion status over
// the window's unit list (counts, status filter, the unit kept on return),
// the input settings (Enter key, row lines, the cursor kept on unit moves,
// the automatic check before a unit is left) and the supplementary items
// written into the current unit's item record, read back by python3-dbf.
#include "../totals/totals_fixture.h"

#include "app/check_view/not_equ_view.h"
#include "app/input/complete_form.h"
#include "app/input/input_settings.h"
#include "app/input/input_window.h"
#include "support/dbf_peer_read.h"
#include "support/dbf_tables.h"
#include "support/modal.h"
#include "app/input/other_input_form.h"
#include "platform/ui/keyboard_conventions.h"
#include "data/dialogs/field_edit.h"
#include "data/dialogs/locate_form.h"
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "support/tables/layout_builders.h"

#include <QApplication>
#include <QClipboard>
#include <QButtonGroup>
#include <QCheckBox>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using testsupport::peerRecords;

namespace {

using namespace totalstest;

using testsupport::whenModal;

// The process-wide input settings as every start has them, restored after a test.
struct SettingsGuard {
  ~SettingsGuard() {
    zemb::keepCursorOnUnitChange = 1;
    zemb::autoCheckUnit = 0;
  }
};

std::string unitCode(int k) {
  const std::string n = std::to_string(k);
  return std::string(9 - n.size(), '0') + n;
}

// The fixture's table (check "L3==L1+L2", a layout) with the units given.
struct Entry : Totals {
  explicit Entry(int units = 2) : Totals(installationOf(units)) {
    EXPECT_TRUE(totalstest::writeStandardLayout(inst));
    choose(zemb::UnitKind::Base);
    BaseTableMode = 1;
  }
  ~Entry() { BaseTableMode = 0; }

  static testsupport::InstallationSpec installationOf(int units) {
    testsupport::InstallationSpec s = totalsSpec();
    for (auto& t : s.tables) t.rep.checkFormulas = {"L3==L1+L2"};
    for (int k = 3; k <= units; ++k)
      s.baseUnits.push_back({unitCode(k), gb("单位") + std::to_string(k), gb("第") + std::to_string(k) + gb("单位"),
                             {"1300000", "110100"}});
    return s;
  }

  // A data-entry window over period P, shown and active.
  std::unique_ptr<zemb::TInputWindow> window() {
    auto w = std::make_unique<zemb::TInputWindow>();
    w->period = P;
    EXPECT_EQ(w->prepareBase(table(T)), 1);
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    if (w->grid) w->grid->setFocus();
    QApplication::processEvents();
    return w;
  }
};

// Codes shown by the completion grid, row by row.
std::vector<std::string> shownCodes(TCBGrid& g) {
  std::vector<std::string> out;
  for (int k = 0; k < g.recordCount; ++k) out.push_back(text::trim(g.cellText(k, 1).value_or("")));
  return out;
}

// A click on the box of a check box (its middle may lie past its text).
void clickBox(QCheckBox* c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2)); }

int columnOf(TCBGrid& g, const std::string& field) {
  for (int c = 1; c <= g.columnCount(); ++c)
    if (g.column(c)->fieldName == field) return c;
  return 0;
}

// Ten units: three balanced, two unbalanced, five not entered (three "0",
// two blank). The filter, the locate dialog and the unit kept on return, as
// the operator reaches them from the data-entry window.
TEST(CompletionStatus, CountsFiltersAndTheUnitLeftSelected) {
  Entry t(10);
  const char* stats[10] = {"2", "1", "0", "2", " ", "0", "1", "2", " ", "0"};
  for (int k = 1; k <= 10; ++k) {
    t.set("SSELE.DBF", unitCode(k), "STAT", stats[k - 1]);
    // A unit with a status "1" or "2" has values (saving a unit without
    // any sets its status to "0").
    if (std::string(stats[k - 1]) > "0") t.enter("SDATA.DBF", unitCode(k), {{"1", "2", "3"}});
  }
  auto w = t.window();
  ASSERT_TRUE(w->UnitButton->isEnabled());
  EXPECT_EQ(w->UnitButton->text(), QStringLiteral("&B.完成情况"));

  bool shown = false;
  whenModal<zemb::TCompleteForm>([&](zemb::TCompleteForm* f) {
    shown = true;
    EXPECT_EQ(f->windowTitle(), QStringLiteral("完成情况浏览"));
    EXPECT_EQ(f->Label1->text(),
              QStringLiteral("单位数共10个,  其中录好的有3个,  录好不平的有2个,  未录的有5个"));
    TCBGrid& g = *f->grid;
    ASSERT_EQ(g.recordCount, 10);
    EXPECT_TRUE(f->statusItems[0]->isChecked());
    const int stat = columnOf(g, "STAT");
    ASSERT_GT(stat, 0);
    const std::vector<std::string> texts = {gb("已录好,校核通过"), gb("已录入,校核不平"), gb("未录好"),
                                            gb("已录好,校核通过"), gb("未录好")};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(g.cellText(k, stat), texts[k]) << k;

    // Each filter shows its units; "未录好单位" takes "0" and blank alike.
    const std::vector<std::pair<int, std::vector<int>>> filters = {
        {2, {2, 7}}, {3, {1, 4, 8}}, {4, {3, 5, 6, 9, 10}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    for (const auto& [item, units] : filters) {
      QTest::mouseClick(f->statusItems[item - 1], Qt::LeftButton);
      std::vector<std::string> want;
      for (int k : units) want.push_back(unitCode(k));
      EXPECT_EQ(shownCodes(g), want) << item;
      EXPECT_EQ(f->knl->unitCount, static_cast<int>(units.size()));
      EXPECT_EQ(g.recordPos, 1);
    }
    // The counts stay those of the whole list.
    EXPECT_TRUE(f->Label1->text().contains(QStringLiteral("共10个")));

    // Locate by code finds unit 6 in the whole list.
    whenModal<TLocateForm>([](TLocateForm* l) {
      l->codeInput->setText(QString::fromStdString(unitCode(6)));
      l->OKButton->click();
    });
    f->search->click();
    EXPECT_EQ(text::trim(d4fieldJ(f->knl->unitList, 1)->str()), unitCode(6));

    // Unbalanced units only; the operator goes down to the second (unit 7)
    // and closes.
    QTest::mouseClick(f->statusItems[1], Qt::LeftButton);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(text::trim(d4fieldJ(f->knl->unitList, 1)->str()), unitCode(7));
    // Insert marks nothing in the unit list.
    QTest::keyClick(&g, Qt::Key_Insert);
    EXPECT_FALSE(d4deleted(f->knl->unitList));
    f->OKButton->click();
  });
  w->UnitButton->click();
  ASSERT_TRUE(shown);
  // The filter is gone and unit 7 is the window's unit.
  EXPECT_EQ(w->knl->unitCount, 10);
  EXPECT_EQ(w->knl->unitCode, unitCode(7));
  EXPECT_EQ(w->knl->unitPos, 7);
  EXPECT_EQ(w->unitInput->text(), QStringLiteral("单位7"));
  w->NextButton->click();
  EXPECT_EQ(w->knl->unitCode, unitCode(8));

  // Filtered and closed at once: the filter's first unit is the one selected.
  whenModal<zemb::TCompleteForm>([](zemb::TCompleteForm* f) {
    QTest::mouseClick(f->statusItems[1], Qt::LeftButton);
    EXPECT_EQ(f->grid->recordCount, 2);
    f->OKButton->click();
  });
  w->UnitButton->click();
  EXPECT_EQ(w->knl->unitCount, 10);
  EXPECT_EQ(w->knl->unitCode, U2);
  w->close();
  w.reset();
  for (const auto& r : testsupport::readDbf(t.file("SSELE.DBF"))) EXPECT_FALSE(r.deleted);
  t.def->releaseAll();
}

// OK applies the four settings, Cancel none; then the grid's Enter moves
// down, the row lines are off and a unit move goes to the first row.
TEST(InputSettings, OkAppliesAllFourAndCancelNone) {
  SettingsGuard guard;
  Entry t;
  auto w = t.window();
  TCBGrid& g = *w->grid;
  ASSERT_TRUE(w->SetupButton->isEnabled());
  ASSERT_EQ(g.enterKey, 39);

  // Cancel after changing every box: nothing changes.
  whenModal<zemb::TInputSetForm>([](zemb::TInputSetForm* f) {
    EXPECT_EQ(f->windowTitle(), QStringLiteral("报表录入的基本设置"));
    EXPECT_TRUE(f->cursorRight->isChecked());
    EXPECT_TRUE(f->haveRowLine->isChecked());
    EXPECT_TRUE(f->cursorPos->isChecked());
    EXPECT_FALSE(f->DataCheck->isChecked());
    QTest::mouseClick(f->cursorDown, Qt::LeftButton);
    for (QCheckBox* c : {f->haveRowLine, f->cursorPos, f->DataCheck}) clickBox(c);
    f->CancelButton->click();
  });
  w->SetupButton->click();
  EXPECT_EQ(g.enterKey, 39);
  EXPECT_EQ(g.showRowLines, 1);
  EXPECT_TRUE(g.Options() & goHorzLine);
  EXPECT_EQ(zemb::keepCursorOnUnitChange, 1);
  EXPECT_EQ(zemb::autoCheckUnit, 0);

  // With the cursor kept, a unit move keeps the row.
  QTest::keyClick(&g, Qt::Key_Down);
  QTest::keyClick(&g, Qt::Key_Down);
  ASSERT_EQ(w->knl->row, 2);
  w->NextButton->click();
  EXPECT_EQ(w->knl->unitPos, 2);
  EXPECT_EQ(w->knl->row, 2);
  EXPECT_EQ(g.recordPos, 3);

  // OK after changing every box: all four are taken.
  whenModal<zemb::TInputSetForm>([](zemb::TInputSetForm* f) {
    QTest::mouseClick(f->cursorDown, Qt::LeftButton);
    for (QCheckBox* c : {f->haveRowLine, f->cursorPos, f->DataCheck}) clickBox(c);
    f->OKButton->click();
  });
  w->SetupButton->click();
  EXPECT_EQ(g.enterKey, 40);
  EXPECT_EQ(g.showRowLines, 0);
  EXPECT_FALSE(g.Options() & goHorzLine);
  EXPECT_EQ(zemb::keepCursorOnUnitChange, 0);
  EXPECT_EQ(zemb::autoCheckUnit, 1);
  // The dialog opens again with what was taken.
  whenModal<zemb::TInputSetForm>([](zemb::TInputSetForm* f) {
    EXPECT_TRUE(f->cursorDown->isChecked());
    EXPECT_FALSE(f->haveRowLine->isChecked());
    EXPECT_FALSE(f->cursorPos->isChecked());
    EXPECT_TRUE(f->DataCheck->isChecked());
    f->CancelButton->click();
  });
  w->SetupButton->click();
  zemb::autoCheckUnit = 0;

  // Enter now moves down a row and stays in the column.
  w->TopButton->click();
  ASSERT_EQ(w->knl->row, 0);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  g.setFocus();
  g.SetCurCol(1);
  QApplication::processEvents();
  TInplaceEdit* ed = g.InplaceEditor();
  ASSERT_TRUE(ed && ed->isVisible());
  ed->setFocus();
  ASSERT_TRUE(ed->hasFocus());
  ed->selectAll();
  QTest::keyClicks(ed, "4");
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_EQ(w->knl->row, 1);
  EXPECT_EQ(g.Col(), 1);

  // A unit move without the kept cursor goes to the unit's first row.
  ASSERT_EQ(w->knl->row, 1);
  w->NextButton->click();
  EXPECT_EQ(w->knl->unitPos, 2);
  EXPECT_EQ(w->knl->row, 0);
  EXPECT_EQ(g.recordPos, 1);
  EXPECT_EQ(rowsOf(t.file("SDATA.DBF"), U1)[0][1], "4.00");
  w->close();
  t.def->releaseAll();
}

// With the automatic check an unbalanced unit keeps the window and shows
// the viewer; a balanced one lets it go; without the check it moves at once.
TEST(InputSettings, AutomaticCheckKeepsAnUnbalancedUnit) {
  SettingsGuard guard;
  Entry t;
  t.enter("SDATA.DBF", U1, {{"1", "2", "9"}, {"3", "4", "7"}, {"5", "6", "11"}});
  t.enter("SDATA.DBF", U2, {{"1", "1", "2"}, {"1", "1", "2"}, {"1", "1", "2"}});
  t.set("SSELE.DBF", U1, "STAT", "1");
  t.set("SSELE.DBF", U2, "STAT", "1");
  auto w = t.window();
  zemb::autoCheckUnit = 1;
  const int infos = t.seam.count(testsupport::SeamEvent::Information);
  w->NextButton->click();
  EXPECT_EQ(w->knl->unitPos, 1);
  EXPECT_TRUE(zemb::ViewNotEQUForm);
  EXPECT_EQ(text::trim(d4field(w->knl->unitList, "STAT")->str()), "1");

  zemb::autoCheckUnit = 0;
  w->NextButton->click();
  EXPECT_EQ(w->knl->unitPos, 2);

  // The second unit balances: checked on the way, it is left, silently.
  zemb::autoCheckUnit = 1;
  w->TopButton->click();
  EXPECT_EQ(w->knl->unitPos, 1);
  EXPECT_EQ(t.seam.count(testsupport::SeamEvent::Information), infos);
  EXPECT_EQ(rows(t.file("SSELE.DBF"))[1][2], "2");
  w->close();
  t.def->releaseAll();
}

// Types text key by key as a keyboard with an input method sends it (the
// test library's key clicks take only Latin-1).
void typeText(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
}


// The items of the current unit: caption, editor and unit text at their
// places, the focus on the first editor; each editor writes its field as it
// is left, an emptied one blanks it, a text wider than its field is refused
// as it is typed; the other unit's record is untouched.
TEST(SupplementaryItems, EditorsWriteTheCurrentUnitsRecordAtOnce) {
  Entry t;
  t.set("SDATA1.DBF", U1, "RS", "5");
  t.set("SDATA1.DBF", U1, "BZ1", gb("李四"));
  t.set("SDATA1.DBF", U2, "RS", "8");
  t.set("SDATA1.DBF", U2, "BZ1", gb("王五"));
  auto w = t.window();
  w->NextButton->click();
  w->PrevButton->click();
  ASSERT_EQ(w->knl->unitCode, U1);

  bool shown = false;
  whenModal<zemb::TOtherInputForm>([&](zemb::TOtherInputForm* f) {
    shown = true;
    ASSERT_EQ(f->editors.size(), 2u);
    EXPECT_EQ(f->captions[0]->pos(), QPoint(40, 40));
    EXPECT_EQ(f->editors[0]->pos(), QPoint(40, 80));
    EXPECT_EQ(f->units[0]->pos(), QPoint(240, 80));
    EXPECT_EQ(f->captions[1]->pos(), QPoint(40, 120));
    EXPECT_EQ(f->editors[1]->pos(), QPoint(40, 160));
    EXPECT_EQ(f->captions[1]->text(), QStringLiteral("填表人"));
    EXPECT_EQ(f->editors[0]->text(), QStringLiteral("5.00"));
    EXPECT_EQ(f->editors[1]->text(), QStringLiteral("李四"));
    EXPECT_EQ(f->focusWidget(), f->editors[0]);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    ASSERT_EQ(QApplication::focusWidget(), f->editors[0]);

    // Emptied and left: the field is blank in the record at once.
    f->editors[0]->selectAll();
    QTest::keyClick(f->editors[0], Qt::Key_Backspace);
    QTest::keyClick(f->editors[0], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->editors[1]);
    EXPECT_EQ(text::trim(d4field(curKnl->otherFile, "RS")->str()), "");
    // Six Chinese characters take 12 bytes of a 10-byte field: the sixth
    // is refused with a beep as it is typed.
    f->editors[1]->selectAll();
    const int beeps = t.seam.beeps;
    typeText(f->editors[1], QStringLiteral("一二三四五六"));
    EXPECT_EQ(f->editors[1]->text(), QStringLiteral("一二三四五"));
    EXPECT_EQ(t.seam.beeps, beeps + 1);
    // A paste that would go beyond the field is refused whole.
    f->editors[1]->setCursorPosition(1);
    QApplication::clipboard()->setText(QStringLiteral("x"));
    f->editors[1]->paste();
    EXPECT_EQ(f->editors[1]->text(), QStringLiteral("一二三四五"));
    EXPECT_EQ(t.seam.beeps, beeps + 2);
    f->OKButton->click();
  });
  EXPECT_TRUE(zemb::runOtherInput());
  ASSERT_TRUE(shown);
  auto peer = peerRecords(t.file("SDATA1.DBF"));
  ASSERT_EQ(peer.size(), 2u);
  EXPECT_EQ(peer[0], (std::vector<std::string>{U1, "", "一二三四五"}));
  EXPECT_EQ(peer[1], (std::vector<std::string>{U2, "8", "王五"}));
  w->close();
  t.def->releaseAll();
}

// A text item an older installation wrote on a GBK code page (喆 86 B4
// starts below 160, 镕 E9 46 ends in "F") is shown as its characters; its
// editor left without a change writes nothing and says nothing.
TEST(SupplementaryItems, AnEditorLeftUnchangedWritesNothingAndSaysNothing) {
  Entry t;
  const std::string zheRong = "\x86\xB4\xE9\x46" "ab";
  t.set("SDATA1.DBF", U1, "BZ1", zheRong);
  auto w = t.window();
  w->NextButton->click();
  w->PrevButton->click();
  ASSERT_EQ(w->knl->unitCode, U1);
  const auto before = testsupport::readDbf(t.file("SDATA1.DBF"));
  t.seam.events.clear();
  t.seam.beeps = 0;
  bool shown = false;
  whenModal<zemb::TOtherInputForm>([&](zemb::TOtherInputForm* f) {
    shown = true;
    ASSERT_EQ(f->editors.size(), 2u);
    EXPECT_EQ(f->editors[1]->text(), QString::fromUtf8("喆镕ab"));
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    // Into the text item and out of it, twice, then confirmed from it.
    for (int round = 0; round < 2; ++round) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    f->editors[1]->setFocus();
    f->OKButton->click();
  });
  EXPECT_TRUE(zemb::runOtherInput());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(t.seam.shownTexts().isEmpty()) << t.seam.lastText().toStdString();
  EXPECT_EQ(t.seam.beeps, 0);
  const auto after = testsupport::readDbf(t.file("SDATA1.DBF"));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k].values, before[k].values);
  EXPECT_EQ(after[0].values[2].substr(0, 6), zheRong);
  w->close();
  t.def->releaseAll();
}

// Return from an item editor confirms the dialog, as its OK does, and the
// value typed there is written.
TEST(SupplementaryItems, ReturnFromAnEditorConfirmsAndWritesIt) {
  ui::installKeyboardConventions();
  Entry t;
  auto w = t.window();
  w->NextButton->click();
  w->PrevButton->click();
  bool stayed = true;
  whenModal<zemb::TOtherInputForm>([&](zemb::TOtherInputForm* f) {
    ASSERT_EQ(f->editors.size(), 2u);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->editors[1]->setFocus();
    f->editors[1]->selectAll();
    typeText(f->editors[1], QStringLiteral("赵六"));
    QTest::keyClick(f->editors[1], Qt::Key_Return);
    stayed = f->isVisible();
    if (stayed) f->OKButton->click();
  });
  EXPECT_TRUE(zemb::runOtherInput());
  EXPECT_FALSE(stayed);
  auto peer = peerRecords(t.file("SDATA1.DBF"));
  ASSERT_EQ(peer.size(), 2u);
  EXPECT_EQ(peer[0][2], "赵六");
  w->close();
  t.def->releaseAll();
}

}  // namespace
