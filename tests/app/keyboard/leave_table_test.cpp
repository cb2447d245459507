// Every window of ZEMB that the demo installation opens, left by its close
// button, by Esc and by Return on the focused close button: the same
// questions, the same files written or left, the same result. Under the
// program's keyboard rules, as the program installs them at start-up.
#include "app/direct_report/direct_hubs.h"
#include "app/direct_report/direct_stores.h"
#include "app/direct_report/slist_form.h"
#include "app/between_check/bt_check_form.h"
#include "app/browse/comp_input.h"
#include "app/input/input_window.h"
#include "app/remote/edit_mail_form.h"
#include "app/remote/remote_pack_form.h"
#include "app/units/unit_choice_form.h"
#include "app/year/year_report_form.h"
#include "data/dialogs/locate_form.h"
#include "data/dialogs/non_mean_form.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "data/system/file_names.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "data/system/tab_stat.h"
#include "exchange/pack/data_pack_form.h"
#include "exchange/receive/unpack_report_form.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/ui/keyboard_conventions.h"
#include "support/demo/demo_installation.h"
#include "support/grid_typing.h"
#include "demo_scene.h"
#include "support/leave_table.h"
#include "support/scoped_env.h"
#include "tables/definition/disk_tab.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::LeaveBy;
using testsupport::LeaveOutcome;
using testsupport::LeaveRow;
using keyboardtest::Demo;

// A period dialog on the way: its first period.
bool passPeriod(QWidget* w) {
  // Returns whether w was a period dialog; if it was, LMDButton1 takes its first period so the
  // window behind it can open.
  auto* q = qobject_cast<TQiForm*>(w);
  if (q) q->LMDButton1->click();
  return q != nullptr;
}

// A pointer to a button member of W, turned into a lookup on the shown window, which must be a W.
template <class W>
std::function<QAbstractButton*(QWidget*)> button(QPushButton* W::*member) {
  return [member](QWidget* w) -> QAbstractButton* { return qobject_cast<W*>(w)->*member; };
}

// One window under test: row goes to leaveOutcome; table is the table Demo opens on; prepare runs
// on the fresh demo; open opens the window and returns the result text compared across the ways
// out; check runs on each way's outcome.
struct Case {
  LeaveRow row;
  const char* table;
  std::function<void(Demo&)> prepare;  // before the window opens
  std::function<QString(Demo&)> open;
  std::function<void(const LeaveOutcome&)> check;  // what every way's outcome shows
};

void blankFirstAttribute(QWidget* w) {
  auto* f = qobject_cast<TSlistForm*>(w);
  Data4* list = f->grid->dataFile;
  // Record 1 gets field 4 emptied and written to disk, so that leaving finds a field not entered;
  // the grid is then adjusted to the changed file.
  d4go(list, 1);
  d4fieldJ(list, 4)->assign("");
  d4flush(list);
  f->grid->Adjust();
}

// A value typed into the data-entry window's current cell; its editor keeps
// the focus.
void typeIntoTheCell(QWidget* w) {
  auto* f = qobject_cast<zemb::TInputWindow*>(w);
  ASSERT_TRUE(f->grid);
  // The grid takes the focus and the events settle before typing, so the keys reach the current
  // cell.
  f->grid->setFocus();
  QApplication::processEvents();
  TInplaceEdit* ed = testsupport::typeIntoCurrentCell(f->grid, QStringLiteral("8642"));
  // The editor still holding the focus means the value is typed but not yet written when the
  // window is left.
  ASSERT_TRUE(ed && ed->hasFocus());
}

// The value typed reached the period's data file.
void valueTypedStored(const LeaveOutcome& o) {
  bool stored = false;
  // Any file collected under the temporary directory whose name ends in DATA.DBF counts, so both
  // SDATA.DBF and MDATA.DBF qualify; the raw bytes are searched for the text.
  for (const auto& [path, bytes] : o.files)
    if (path.endsWith(QStringLiteral("DATA.DBF")) && bytes.contains("8642")) stored = true;
  EXPECT_TRUE(stored);
}

// One case for each window, built afresh on each call.
std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({{"基层填报单位管理, a blank attribute", "TSlistForm", {false, true}, blankFirstAttribute,
                button(&TSlistForm::CloseButton), {}, {}},
               "C10101",
               [](Demo&) {
                 // Both steps must return 1 before the window opens; a failed ASSERT here ends
                 // only this lambda.
                 ASSERT_EQ(setTabStat("C10101", 1, statBaseChecked, 1), 1);
                 ASSERT_EQ(zemb::fillSDC("C10101", 1), 1);
               },
               [](Demo&) {
                 runSlist(1);
                 // An empty result: this window is judged by its questions and files, not by a
                 // return value.
                 return QString();
               },
               [](const LeaveOutcome& o) {
                 EXPECT_TRUE(o.keptOpen);  // "否" kept it open
                 EXPECT_EQ(o.shown.count(QStringLiteral("有没有录入的字段,还要退出吗?")), 2);
               }});
  c.push_back({{"远程数据包处理", "zemb::TRemotePackForm", {},
                [](QWidget* w) {
                  auto* f = qobject_cast<zemb::TRemotePackForm*>(w);
                  // Address and mailbox are filled in and the focus moves to the password field,
                  // so the window is left with neither edit focused.
                  f->IPAddrEdit->setText(QStringLiteral("10.1.2.3"));
                  f->MailEdit->setText(QStringLiteral("BOX9"));
                  f->PassEdit->setFocus();
                },
                button(&zemb::TRemotePackForm::CloseButton), {}, {}},
               "C10101", {},
               [](Demo&) {
                 zemb::ShowRemotePackForm();
                 return QString();
               },
               [](const LeaveOutcome& o) {
                 // Demo points XDG_CONFIG_HOME at config under the temporary directory, so the
                 // settings written on leaving show under this relative path.
                 const auto ini = o.files.find(QStringLiteral("config/TUVO5.ini"));
                 ASSERT_NE(ini, o.files.end());
                 EXPECT_TRUE(ini->second.contains("10.1.2.3")) << ini->second.toStdString();
                 EXPECT_TRUE(ini->second.contains("BOX9"));
               }});
  // passPeriod answers the period dialog that comes before the data-entry window.
  c.push_back({{"数据录入", "zemb::TInputWindow", {}, {}, button(&zemb::TInputWindow::CloseButton), {}, passPeriod},
               "C10101", {},
               [](Demo& d) {
                 zemb::runBaseInput(d.tableList);
                 return QString();
               },
               {}});
  c.push_back({{"综合表数据录入", "zemb::TInputWindow", {}, {}, button(&zemb::TInputWindow::CloseButton), {},
                passPeriod},
               "C10101", {},
               [](Demo&) {
                 zemb::runCompInput();
                 return QString();
               },
               {}});
  // The same window as above, but left while the typed value is still in the cell editor.
  c.push_back({{"综合表数据录入, a value typed in a cell", "zemb::TInputWindow", {}, typeIntoTheCell,
                button(&zemb::TInputWindow::CloseButton), {}, passPeriod},
               "C10101", {},
               [](Demo&) {
                 zemb::runCompInput();
                 return QString();
               },
               valueTypedStored});
  c.push_back({{"基层填报单位选择", "zemb::TUnitChoiceForm", {true}, {}, button(&zemb::TUnitChoiceForm::CLoseButton),
                {}, passPeriod},
               "C10101", {},
               [](Demo& d) {
                 zemb::runBaseChoice(d.tableGrid.get());
                 return QString();
               },
               [](const LeaveOutcome& o) {
                 // Exactly one question, and it is this one.
                 EXPECT_EQ(o.shown, QStringList{QStringLiteral("是否做数据完整性检查和处理?")});
               }});
  c.push_back({{"综合表填报单位选择", "zemb::TUnitChoiceForm", {true}, {},
                button(&zemb::TUnitChoiceForm::CLoseButton), {}, passPeriod},
               "C10101", {},
               [](Demo& d) {
                 zemb::runCompChoice(d.tableGrid.get());
                 return QString();
               },
               {}});
  // The third choice, items[2], is checked before leaving, and the result expected is "3".
  c.push_back({{"期别选择", "TQiForm", {},
                [](QWidget* w) { qobject_cast<TQiForm*>(w)->items[2]->setChecked(true); },
                button(&TQiForm::LMDButton1), {}, {}},
               "C10101", {},
               [](Demo&) { return QString::number(choosePeriod('C')); },
               [](const LeaveOutcome& o) { EXPECT_EQ(o.result, QStringLiteral("3")); }});
  // A choice is checked and then Cancel is pressed; the result is -1 whatever was chosen.
  c.push_back({{"表内校核", "zemb::TEQUSetForm", {},
                [](QWidget* w) { qobject_cast<zemb::TEQUSetForm*>(w)->options[0]->setChecked(true); },
                button(&zemb::TEQUSetForm::CancelButton), {}, {}},
               "C10101", {},
               [](Demo&) { return QString::number(zemb::runEQUSet()); },
               [](const LeaveOutcome& o) { EXPECT_EQ(o.result, QStringLiteral("-1")); }});
  c.push_back({{"选择校核期别", "zemb::TBTCheckForm", {}, {}, button(&zemb::TBTCheckForm::CancelButton), {}, {}},
               "C10101", {},
               [](Demo&) { return QString::number(zemb::runBTCheck()); },
               [](const LeaveOutcome& o) { EXPECT_EQ(o.result, QStringLiteral("-1")); }});
  c.push_back({{"基层直报数据处理", "zemb::TSDCForm", {}, {}, button(&zemb::TSDCForm::CloseButton), {}, {}},
               "C10101", {},
               [](Demo& d) {
                 zemb::TotalFilters filters;
                 zemb::runSDCForm(d.tableGrid.get(), filters);
                 return QString();
               },
               {}});
  c.push_back({{"综合直报数据处理", "zemb::TMSDCForm", {}, {}, button(&zemb::TMSDCForm::CloseButton), {}, {}},
               "C10101", {},
               [](Demo& d) {
                 zemb::runMSDCForm(d.tableGrid.get());
                 return QString();
               },
               {}});
  c.push_back({{"数据上报", "package::TDataPackForm", {}, {}, button(&package::TDataPackForm::CloseButton), {},
                passPeriod},
               "C10101", {},
               [](Demo& d) {
                 package::ShowReportPackForm(d.tableGrid.get());
                 return QString();
               },
               {}});
  c.push_back({{"数据接收", "receive::TUnpackReportForm", {}, {},
                button(&receive::TUnpackReportForm::CloseButton), {}, passPeriod},
               "C10101", {},
               [](Demo& d) {
                 receive::ShowUnpackReportForm(d.tableGrid.get());
                 return QString();
               },
               {}});
  c.push_back({{"申请邮箱", "zemb::TEditMailForm", {},
                [](QWidget* w) { w->findChild<QLineEdit*>()->setText(QStringLiteral("10.0.0.1")); },
                button(&zemb::TEditMailForm::CancelButton), {}, {}},
               "C10101", {},
               [](Demo&) {
                 // The result is 0 on Cancel, though an address was typed into the first line
                 // edit.
                 zemb::MailApplication a;
                 return QString::number(zemb::ShowEditMailForm(a));
               },
               [](const LeaveOutcome& o) { EXPECT_EQ(o.result, QStringLiteral("0")); }});
  c.push_back({{"定义无意义项", "TNonMeanForm", {},
                [](QWidget* w) { w->findChild<QLineEdit*>()->setText(QStringLiteral("无")); },
                button(&TNonMeanForm::CancelButton), {}, {}},
               "C10101", {},
               [](Demo&) {
                 // The text starts as "kept": the result "0kept" means 0 was returned and the text
                 // left untouched, with the typed 无 dropped.
                 std::string text = "kept";
                 const int r = askNonMeanText(text);
                 return QString::number(r) + QString::fromStdString(text);
               },
               [](const LeaveOutcome& o) { EXPECT_EQ(o.result, QStringLiteral("0kept")); }});
  c.push_back({{"定位", "TLocateForm", {}, {}, button(&TLocateForm::CancelButton), {}, {}},
               "C10101", {},
               [](Demo& d) {
                 const int r = locateRecord(*d.tableGrid);
                 // Both the return code and the table list's record number go into the result, so
                 // every way out must leave the table on the same record.
                 return QString::number(r) + "@" + QString::number(d4recNo(d.tableList));
               },
               {}});
  c.push_back({{"伪年报设置", "zemb::TYearReportSetForm", {}, {},
                button(&zemb::TYearReportSetForm::CancelButton), {}, {}},
               "C10101", {},
               [](Demo&) {
                 zemb::runYearReportSet();
                 return QString();
               },
               {}});
  return c;
}

// A fresh Demo for each way, so each one starts from the same files; its temporary path is handed
// on for the files to be collected from.
LeaveOutcome outcome(const Case& c, LeaveBy by) {
  Demo d(c.table);
  if (c.prepare) c.prepare(d);
  return testsupport::leaveOutcome(c.row, by, d.seam, [&] { return c.open(d); }, d.tmp.path());
}

TEST(LeaveTable, EscAndReturnOnTheCloseButtonLeaveEveryWindowAsItsCloseButtonDoes) {
  // Installed before any case runs, so every window is built under the start-up keyboard rules.
  ui::installKeyboardConventions();
  testsupport::expectEveryWayOutAsTheCloseButton(cases(), outcome);
}

}  // namespace

namespace {

// Where the focus starts: a data-entry window on its close button; the check
// options on the checked choice, so that the arrow keys select as they move.
TEST(FocusAtOpening, DataEntryOnTheCloseButtonAndCheckOptionsOnTheCheckedChoice) {
  ui::installKeyboardConventions();
  Demo d("C10101");
  QWidget* focused = nullptr;
  QPushButton* closeButton = nullptr;
  // The step run on the opened window records where the focus is; the window is then left by Esc.
  LeaveRow row{"数据录入", "zemb::TInputWindow", {}, [&](QWidget* w) {
                 focused = QApplication::focusWidget();
                 closeButton = qobject_cast<zemb::TInputWindow*>(w)->CloseButton;
               },
               button(&zemb::TInputWindow::CloseButton), {}, passPeriod};
  testsupport::leaveOutcome(row, LeaveBy::Escape, d.seam, [&] {
    zemb::runBaseInput(d.tableList);
    return QString();
  }, d.tmp.path());
  ASSERT_TRUE(closeButton);
  EXPECT_EQ(focused, closeButton);

  int chosen = 0;
  // The checked choice, options[1], must hold the focus; Down moves both the focus and the check
  // to options[2]; the focus then goes to Start.
  LeaveRow options{"表内校核", "zemb::TEQUSetForm", {}, [&](QWidget* w) {
                     auto* f = qobject_cast<zemb::TEQUSetForm*>(w);
                     EXPECT_EQ(QApplication::focusWidget(), f->options[1]);
                     QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                     EXPECT_TRUE(f->options[2]->isChecked());
                     EXPECT_EQ(QApplication::focusWidget(), f->options[2]);
                     f->StartButton->setFocus();
                   },
                   button(&zemb::TEQUSetForm::StartButton), {}, {}};
  // The row names StartButton as its close button, so Return on it starts the check, and runEQUSet
  // gives the choice rather than -1 as Cancel does.
  testsupport::leaveOutcome(options, LeaveBy::ReturnOnCloseButton, d.seam, [&] {
    chosen = zemb::runEQUSet();
    return QString();
  }, d.tmp.path());
  EXPECT_EQ(chosen, 4 + 8);  // only the current unit, stopping at the first unbalanced one
}

}  // namespace
