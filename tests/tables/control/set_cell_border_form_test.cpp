// The border dialog: its four choices drawn in the preview, the edge
// buttons, OK and cancel, and the layout control storing the choice.
#include "tables/control/set_cell_border_form.h"

#include "support/scripted_seam.h"
#include "support/tables/layout_invariants.h"
#include "tables/control/cbetab.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Form = TSetCellBorderForm;

// Schedules act on a zero timer so that it runs inside the modal loop that the next call opens; it
// finds the form as the active modal widget. A failed ASSERT returns only from the lambda, not
// from the test.
void whenModal(std::function<void(Form*)> act) {
  QTimer::singleShot(0, [act] {
    auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    act(form);
  });
}

// The four lines of each edge of the preview, inner line first: true where
// the line is black, read from the form as drawn on the screen.
struct Edges {
  std::array<bool, 4> top, bottom, left, right;
};
// Samples the midpoint of each edge of the preview square at offsets 0 to 3 outward from it;
// lightness below 60 counts as black.
Edges edgesOf(Form& form) {
  const QImage img = form.grab().toImage();
  constexpr int midX = (Form::squareLeft + Form::squareRight) / 2;
  constexpr int midY = (Form::squareTop + Form::squareBottom) / 2;
  auto black = [&](int x, int y) { return img.pixelColor(x, y).lightness() < 60; };
  Edges e;
  for (int k = 0; k < 4; ++k) {
    e.top[k] = black(midX, Form::squareTop - k);
    e.bottom[k] = black(midX, Form::squareBottom + k);
    e.left[k] = black(Form::squareLeft - k, midY);
    e.right[k] = black(Form::squareRight + k, midY);
  }
  return e;
}

// Indexed by border type code 0 to 4, the same order as the list rows; a double thin line, for
// example, is black at offsets 0 and 2.
const std::array<bool, 4> lineSets[5] = {
    {true, true, false, false},   // 粗线
    {true, false, false, false},  // 细线
    {true, false, true, false},   // 双细线
    {true, false, true, true},    // 文武线
    {false, false, false, false}, // 空线
};

// A new form is 515 by 294, offers the five types with row 1 selected, and is not accepted.
TEST(CellBorderForm, ShowsItsCaptionsAndStartsOnThinLine) {
  Form form;
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("设置表格单元边框线形"));
  EXPECT_EQ(form.size(), QSize(515, 294));
  ASSERT_EQ(form.ListBox->count(), 5);
  const char* items[] = {"粗线", "细线", "双细线", "文武线", "空线"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(form.ListBox->item(i)->text(), QString::fromUtf8(items[i]));
  EXPECT_EQ(form.ListBox->currentRow(), 1);
  EXPECT_EQ(form.UpButton->text(), QString::fromUtf8("&U上线类型"));
  EXPECT_EQ(form.DownButton->text(), QString::fromUtf8("&D.下线类型"));
  EXPECT_EQ(form.LeftButton->text(), QString::fromUtf8("&L.左线类型"));
  EXPECT_EQ(form.RightButton->text(), QString::fromUtf8("&R.右线类型"));
  EXPECT_EQ(form.OkButton->text(), QString::fromUtf8("&O.确定"));
  EXPECT_EQ(form.CanButton->text(), QString::fromUtf8("&C.取消"));
  EXPECT_FALSE(form.accepted);
}

// For each type, clicking Up changes only the top edge, which is checked before the other three
// buttons are pressed.
TEST(CellBorderForm, EachChoiceDrawsItsLinesOnEachEdge) {
  Form form;
  form.show();
  for (int type = 0; type < 5; ++type) {
    SCOPED_TRACE(type);
    form.ListBox->setCurrentRow(type);
    // Each edge button applies the chosen type to its edge only.
    form.UpButton->click();
    EXPECT_EQ(edgesOf(form).top, lineSets[type]);
    form.DownButton->click();
    form.LeftButton->click();
    form.RightButton->click();
    const Edges e = edgesOf(form);
    EXPECT_EQ(e.bottom, lineSets[type]);
    EXPECT_EQ(e.left, lineSets[type]);
    EXPECT_EQ(e.right, lineSets[type]);
    EXPECT_EQ(form.borderTop, type);
    EXPECT_EQ(form.borderRight, type);
  }
  // A code the dialog does not offer leaves the edge's lines as they were.
  form.ListBox->setCurrentRow(0);
  // A top code of 8 is set after thick lines were drawn; drawPreview leaves those lines as they
  // were.
  form.UpButton->click();
  form.borderTop = 8;
  form.drawPreview();
  EXPECT_EQ(edgesOf(form).top, lineSets[0]);
}

// Builds a 2 by 2 table and gives cell 3 the types top 0, bottom 1, left 4 and right 3, then
// activates it so SetFrameTab has a cell to edit.
class BorderDialogOnLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tab.initTable(2, 2, 80, 40));
    tab.resize(400, 300);
    tab.show();
    bx c;
    tab.readVMMCell(3, c);
    c.topType = 0, c.bottomType = 1, c.leftType = 4, c.rightType = 3;
    tab.saveVMMCell(3, c);
    tab.activeCell = 3;
    tab.ActiveCell(3);
  }
  std::array<int, 4> types() {
    bx c;
    tab.readVMMCell(3, c);
    return {c.topType, c.bottomType, c.leftType, c.rightType};
  }
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  TCBETAB tab{nullptr, false};
};

// Whatever the edges hold, the list starts on row 1, so Up sets top to 1; row 2 then sets left to
// 2. OK stores {1, 1, 2, 3} and marks the table modified.
TEST_F(BorderDialogOnLayout, OpensOnTheCellsEdgesAndOkStoresTheChoice) {
  bool seen = false;
  whenModal([&](Form* f) {
    seen = true;
    EXPECT_EQ(f->ListBox->currentRow(), 1) << "thin line whatever the edges hold";
    const Edges e = edgesOf(*f);
    EXPECT_EQ(e.top, lineSets[0]);
    EXPECT_EQ(e.bottom, lineSets[1]);
    EXPECT_EQ(e.left, lineSets[4]);
    EXPECT_EQ(e.right, lineSets[3]);
    f->UpButton->click();  // top to thin without touching the list
    f->ListBox->setCurrentRow(2);
    f->LeftButton->click();
    f->OkButton->click();
  });
  tab.SetFrameTab();
  EXPECT_TRUE(seen);
  EXPECT_EQ(types(), (std::array<int, 4>{1, 1, 2, 3}));
  EXPECT_EQ(tab.modified, 1);
  EXPECT_EQ(testsupport::layoutInvariantProblems(tab), std::vector<std::string>{});
}

// Cancel and closing the window both discard the clicks and leave modified at 0; once the cell is
// made inactive, SetFrameTab opens no dialog.
TEST_F(BorderDialogOnLayout, CancelOrClosingLeavesTheCell) {
  whenModal([](Form* f) {
    f->ListBox->setCurrentRow(4);
    f->UpButton->click();
    f->RightButton->click();
    f->CanButton->click();
  });
  tab.SetFrameTab();
  EXPECT_EQ(types(), (std::array<int, 4>{0, 1, 4, 3}));
  whenModal([](Form* f) {
    f->DownButton->click();
    f->close();
  });
  tab.SetFrameTab();
  EXPECT_EQ(types(), (std::array<int, 4>{0, 1, 4, 3}));
  EXPECT_EQ(tab.modified, 0);

  // No open cell: no dialog.
  tab.UnActiveCell(3);
  tab.SetFrameTab();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
