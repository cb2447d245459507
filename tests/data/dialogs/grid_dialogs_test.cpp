#include "data/grid/cb_grid_core.h"
#include "data/dialogs/field_edit.h"
#include "data/dialogs/filter_form.h"
#include "data/dialogs/locate_form.h"
#include "data/grid/print_grid_form.h"

#include "tests/platform/dbf/dbf_test_util.h"
#include "tests/support/scripted_seam.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using dbftest::codesTable;
using dbftest::gb;
using dbftest::rowsUpTo;
using dbftest::walk;

void type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

// Runs `act` on the modal dialog once it is shown.
template <typename Dialog>
void whenShown(std::function<void(Dialog*)> act) {
  QTimer::singleShot(0, [act] {
    auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    act(d);
  });
}

struct Dialogs : ::testing::Test {
  dbftest::TempDir dir;
  Code4 code;
  Data4* data = nullptr;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  void SetUp() override { dbftest::quiet(code); }
};

TEST_F(Dialogs, LocateFindsFromTheFirstRecordAndReopensWithTheLastSearch) {
  data = codesTable(code, dir.file("c.dbf"), rowsUpTo(5));
  CBGridCore g;
  g.bindFile(data);
  g.MoveBy(3);

  whenShown<TLocateForm>([](TLocateForm* f) {
    f->nameChoice->click();
    type(f->nameInput, "N001");
    f->OKButton->click();
  });
  EXPECT_EQ(locateRecord(g), 1);
  EXPECT_EQ(g.searchMode, 2);
  EXPECT_EQ(g.searchText, "N001");
  EXPECT_EQ(d4recNo(data), 1);  // the first record itself matches
  EXPECT_EQ(g.recordPos, 1);

  // Reopened: the last name in its box, "名  称" chosen; a record number
  // typed with letters keeps only its digits.
  whenShown<TLocateForm>([](TLocateForm* f) {
    EXPECT_EQ(f->nameInput->text(), "N001");
    EXPECT_TRUE(f->nameChoice->isChecked());
    f->recordChoice->click();
    EXPECT_TRUE(f->nameInput->text().isEmpty());
    type(f->recordInput, "a4b");
    EXPECT_EQ(f->recordInput->text(), "4");
    f->OKButton->click();
  });
  EXPECT_EQ(locateRecord(g), 1);
  EXPECT_EQ(d4recNo(data), 4);

  // Cancel: nothing moves.
  whenShown<TLocateForm>([](TLocateForm* f) { f->CancelButton->click(); });
  EXPECT_EQ(locateRecord(g), 0);
  EXPECT_EQ(d4recNo(data), 4);

  // A character GB2312 cannot hold is refused; the dialog stays open.
  whenShown<TLocateForm>([this](TLocateForm* f) {
    f->codeChoice->click();
    f->codeInput->setText(QString::fromUtf8("€"));
    f->OKButton->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
    f->CancelButton->click();
  });
  EXPECT_EQ(locateRecord(g), 0);

  CBGridCore empty;
  empty.bindFile(codesTable(code, dir.file("e.dbf"), {}));
  EXPECT_EQ(locateRecord(empty), 0);  // no dialog at all
}

TEST_F(Dialogs, FieldEditorFiltersKeysAndWritesBack) {
  FIELD4INFO f[] = {{"A", 'N', 6, 0}, {"B", 'N', 8, 2}, {nullptr, 0, 0, 0}};
  data = d4create(code, dir.file("s.dbf").c_str(), f);
  d4appendStart(data, 0);
  d4blank(data);
  d4fieldJ(data, 2)->assignDouble(1.5);
  d4append(data);

  QWidget form;
  auto* whole = new TFieldEdit(&form, 1, data);
  auto* dec = new TFieldEdit(&form, 2, data);
  EXPECT_EQ(dec->text(), "1.50");
  EXPECT_EQ(dec->maxLength(), 8);

  type(whole, "1.2-x");
  EXPECT_EQ(whole->text(), "12");
  EXPECT_EQ(seam.beeps, 2);  // "-" and "x"; the "." is dropped silently
  dec->clear();
  type(dec, "3.1.4");
  EXPECT_EQ(dec->text(), "3.14");
  EXPECT_EQ(seam.beeps, 2);

  // Leaving the box writes the value; an empty box blanks the field.
  ASSERT_TRUE(whole->writeBack());
  EXPECT_EQ(d4fieldJ(data, 1)->str(), "    12");
  whole->clear();
  whole->writeBack();
  EXPECT_EQ(d4fieldJ(data, 1)->str(), "      ");
  // A lone "." is not a number: the field keeps its value, the operator is told.
  dec->setText(".");
  EXPECT_FALSE(dec->writeBack());
  EXPECT_EQ(d4fieldJ(data, 2)->str(), "    1.50");
  EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1);

  // The form closes while the box still has the focus: the value is kept.
  form.show();
  dec->setText("7.25");
  form.hide();
  EXPECT_EQ(d4fieldJ(data, 2)->str(), "    7.25");
}

TEST_F(Dialogs, FilterFormInstallsAndRemovesTheFilter) {
  data = codesTable(code, dir.file("c.dbf"), rowsUpTo(6));
  auto* anchor = new QObject;
  CBGridCore g;
  g.bindFile(data);
  QWidget owner;
  showFilterForm(&owner, &g, anchor, 0);
  ASSERT_TRUE(FilterForm);
  TFilterForm* f = FilterForm;
  EXPECT_EQ(f->FieldList->count(), 3);
  EXPECT_EQ(f->FieldList->item(0)->text(), "CODE--CODE");

  f->FieldListClick(0);
  f->IndentClick(4);
  f->IndentClick(12);
  f->FilterEdit->setText(f->FilterEdit->text() + "003");
  f->IndentClick(12);
  f->IndentClick(2);
  f->FieldListClick(0);
  f->IndentClick(4);
  f->FilterEdit->setText(f->FilterEdit->text() + "'005'");
  EXPECT_EQ(f->FilterEdit->text(), "CODE=='003' .OR. CODE=='005'");
  ASSERT_TRUE(f->SetButtonClick());
  ASSERT_NE(g.cdxIndex, nullptr);
  EXPECT_EQ(g.tagList.at(0).name, "Filter");
  EXPECT_EQ(g.recordCount, 2);
  EXPECT_EQ(d4recNo(data), 3);  // the first matching record

  // A text that does not compile leaves the grid as it was.
  f->FilterEdit->setText("CODE=='003' .AND. (");
  EXPECT_FALSE(f->SetButtonClick());
  EXPECT_EQ(g.recordCount, 2);
  EXPECT_EQ(d4code(data)->errorCode, 0);

  // An empty text removes the filter.
  f->FilterEdit->setText("  ");
  EXPECT_TRUE(f->SetButtonClick());
  EXPECT_EQ(g.cdxIndex, nullptr);
  EXPECT_EQ(g.recordCount, 6);

  // The dialog goes with its grid.
  delete anchor;
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(FilterForm);

  // No records: a beep, no dialog.
  CBGridCore empty;
  empty.bindFile(codesTable(code, dir.file("e.dbf"), {}));
  showFilterForm(&owner, &empty, nullptr, 0);
  EXPECT_FALSE(FilterForm);
  EXPECT_EQ(seam.beeps, 1);
}

// The modeless dialog stays where the operator works: opened again while
// another window is active it comes forward active, and after the boxes of
// a refused filter the activation is back in it.
TEST_F(Dialogs, FilterFormComesForwardWhenOpenedAgainAndAfterItsOwnBoxes) {
  data = codesTable(code, dir.file("c.dbf"), rowsUpTo(6));
  auto* anchor = new QObject;
  CBGridCore g;
  g.bindFile(data);
  QWidget owner;
  owner.show();
  auto activate = [](QWidget* w) {
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
  };
  showFilterForm(&owner, &g, anchor, 0);
  ASSERT_TRUE(FilterForm);
  TFilterForm* f = FilterForm;
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));

  ASSERT_TRUE(activate(&owner));
  showFilterForm(&owner, &g, anchor, 0);
  EXPECT_EQ(FilterForm, f);
  EXPECT_TRUE(QTest::qWaitForWindowActive(f));

  ASSERT_TRUE(activate(&owner));
  f->FilterEdit->setText(QStringLiteral("CODE=='\u20ac'"));  // no GB2312 for it: a box
  f->SetButton->click();
  EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
  EXPECT_TRUE(QTest::qWaitForWindowActive(f));
  delete anchor;
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Dialogs, PrintsTheGridToAPdfFile) {
  data = codesTable(code, dir.file("c.dbf"), rowsUpTo(61));
  CBGridCore g;
  g.bindFile(data);
  g.MoveBy(10);
  QTemporaryDir out;
  const QString path = out.filePath("grid.pdf");
  {
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    ASSERT_TRUE(printGridTo(g, 30, pdf, 300, 96));
  }
  EXPECT_EQ(d4recNo(data), 11);  // back on its record
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);

  // Cancel in the rows-per-page dialog prints nothing.
  whenShown<TPrintGridForm>([](TPrintGridForm* form) {
    EXPECT_EQ(form->SpinEdit->value(), 30);
    form->LMDButton1->click();
  });
  PrintGrid(g);
  EXPECT_TRUE(seam.events.empty());
}

}  // namespace
