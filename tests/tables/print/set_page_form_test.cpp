// The print range dialog's choices as printRange records them.
#include "tables/print/pagination.h"
#include "tables/print/set_page_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test starts from a default printRange and ends with currentPage back at 0, because the form
// writes printRange and reads currentPage, and both outlive a single test.
class SetPageForm : public ::testing::Test {
 protected:
  void SetUp() override { printRange = PrintRange{}; }
  void TearDown() override { currentPage = 0; }
};

// With 5 pages, a data-entry face (true) and 12 units, the form opens on radio id 2, with the
// spins spanning 1..5 and To capped at 5; OK records pageChoice as that id plus one (2 → 3) and
// leaves multiUnit at 0 because the unit group was never opened.
TEST_F(SetPageForm, OpensOnTheWholeRangeOfPages) {
  TSetPageForm form(5, true, 12, nullptr);
  EXPECT_EQ(form.PageLabel->text(), QString::fromUtf8("共计 5 张分页"));
  EXPECT_EQ(form.From->value(), 1);
  EXPECT_EQ(form.To->value(), 5);
  EXPECT_EQ(form.To->maximum(), 5);
  EXPECT_EQ(form.PageRadio->checkedId(), 2);
  EXPECT_TRUE(form.MoreGroupBox->isHidden());
  form.OKButton->click();
  EXPECT_EQ(form.okFlag, 1);
  EXPECT_EQ(printRange.pageChoice, 3);
  EXPECT_EQ(printRange.fromPage, 1);
  EXPECT_EQ(printRange.toPage, 5);
  EXPECT_EQ(printRange.multiUnit, 0);
}

TEST_F(SetPageForm, PageChoices) {
  struct Case {
    int radio;
    int expectFrom, expectTo;
  } cases[] = {{1, 2, 3}, {2, 2, 3}, {0, 5, 5}};  // 全部分页 and 指定范围 take the spins; 当前分页 the page the preview shows (currentPage)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    // This is set on every pass because TearDown only clears currentPage after the whole test, and
    // radio 0 copies the value into both ends (5, 5).
    currentPage = 5;
    TSetPageForm form(5, true, 12, nullptr);
    form.From->setValue(2);
    form.To->setValue(3);
    form.PageRadio->button(c.radio)->click();
    form.OKButton->click();
    // Radio ids 0, 1 and 2 are recorded as pageChoice 1, 2 and 3.
    EXPECT_EQ(printRange.pageChoice, c.radio + 1);
    EXPECT_EQ(printRange.fromPage, c.expectFrom);
    EXPECT_EQ(printRange.toPage, c.expectTo);
  }
}

// More widens the form from 320 to 630, shows the unit group, disables itself and puts To back to
// the page count (2 → 5). With no unit radio clicked, OK gives unitChoice 3 and takes the unit
// spins 3..4.
TEST_F(SetPageForm, MoreUnitsWidensAndOffersTheUnitRange) {
  TSetPageForm form(5, true, 12, nullptr);
  form.To->setValue(2);
  form.MoreButton->click();
  EXPECT_EQ(form.width(), 630);
  EXPECT_FALSE(form.MoreGroupBox->isHidden());
  EXPECT_FALSE(form.MoreButton->isEnabled());
  EXPECT_EQ(form.TLabel->text(), QString::fromUtf8("共计 12 个单位"));
  EXPECT_EQ(form.UnitTo->value(), 12);
  EXPECT_EQ(form.To->value(), 5);
  form.UnitFrom->setValue(3);
  form.UnitTo->setValue(4);
  form.OKButton->click();
  EXPECT_EQ(printRange.multiUnit, 1);
  EXPECT_EQ(printRange.unitChoice, 3);
  EXPECT_EQ(printRange.fromUnit, 3);
  EXPECT_EQ(printRange.toUnit, 4);
}

// Unit radio 0 records multiUnit 0 and a unit range of 0..0, the same multiUnit a form that was
// never widened gives.
TEST_F(SetPageForm, CurrentUnitPrintsForThatUnitOnly) {
  TSetPageForm form(5, true, 12, nullptr);
  form.MoreButton->click();
  form.UnitRadio->button(0)->click();
  form.OKButton->click();
  EXPECT_EQ(printRange.multiUnit, 0);
  EXPECT_EQ(printRange.fromUnit, 0);
  EXPECT_EQ(printRange.toUnit, 0);
}

TEST_F(SetPageForm, OutsideADataEntryFaceUnitsCannotBeChosen) {
  // False as the second argument leaves More disabled, so the form keeps its narrow width of 320.
  TSetPageForm form(5, false, 12, nullptr);
  EXPECT_FALSE(form.MoreButton->isEnabled());
  EXPECT_EQ(form.width(), 320);
}

TEST_F(SetPageForm, CancelReturnsZeroWithAnEmptyRange) {
  printRange.fromPage = 7;
  // showSetPageForm blocks in its own event loop, so a zero-delay timer queued beforehand is what
  // finds the visible form among the top-level widgets and presses Cancel.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TSetPageForm*>(w); f && f->isVisible()) f->CancelButton->click();
  });
  EXPECT_EQ(showSetPageForm(5, true, 12), 0);
  // Cancel clears the page range, overwriting the 7 stored before the call, and the function
  // returns 0.
  EXPECT_EQ(printRange.fromPage, 0);
  EXPECT_EQ(printRange.toPage, 0);
  EXPECT_EQ(printRange.multiUnit, 0);
}

}  // namespace
