// A cell showing a stored text that holds characters GB2312 lacks (written on
// a GBK code page): left unchanged, or changed and put back, it writes
// nothing and says nothing, whatever leaves it; changed around those
// characters, they keep their bytes; a typed character GB2312 lacks is
// refused as it is typed, naming it.
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"

#include "tests/platform/dbf/dbf_test_util.h"
#include "tests/support/pointer.h"
#include "tests/support/scripted_seam.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

using dbftest::codesTable;
using dbftest::rowsUpTo;

// 王喆a: 喆's first byte lies below 160, its second is an ASCII byte.
const std::string kStored = "\xCD\xF5\x86\xB4" "a";

// Each of the four edits is tried with each of the four ways out, and every pair gets its own
// table, dialog and grid, so the sixteen runs share no state.
TEST(GridStoredText, AStoredGbkTextIsWrittenOnlyWhenChangedAndKeepsItsBytes) {
  enum class Edit { Unchanged, TypedAndRemoved, Added, LackingCharTyped };
  enum class Way { Down, Tab, ClickOtherCell, Close };
  const struct {
    const char* name;
    Edit edit;
  } edits[] = {{"unchanged", Edit::Unchanged},
               {"a character typed and removed", Edit::TypedAndRemoved},
               {"a character added", Edit::Added},
               {"a character GB2312 lacks typed", Edit::LackingCharTyped}};
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"Down", Way::Down}, {"Tab", Way::Tab}, {"a click on another cell", Way::ClickOtherCell},
              {"the close", Way::Close}};
  for (const auto& e : edits) {
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(e.name) + ", left by " + w.name);
      dbftest::TempDir dir;
      Code4 code;
      dbftest::quiet(code);
      testsupport::ScriptedSeam seam;
      ui::ScopedSeam scoped{seam};
      const std::string path = dir.file("c.dbf");
      Data4* data = codesTable(code, path, rowsUpTo(3));
      d4go(data, 1);
      d4fieldJ(data, 2)->assign(kStored);
      d4flush(data);
      d4top(data);
      // Whole-file bytes are kept so that a case that must write nothing can be checked byte for
      // byte, not just field by field.
      const std::string before = dbftest::readFile(path);

      QDialog window;
      auto* grid = new TCBGrid(&window);
      auto* button = new QPushButton(QStringLiteral("确定"), &window);
      auto* layout = new QVBoxLayout(&window);
      layout->addWidget(grid);
      layout->addWidget(button);
      grid->SetOptions(grid->Options() | goEditing);
      grid->SetDataFile(data);
      int asked = 0;
      // The handler accepts every text and only counts its calls, so asked shows how often leaving
      // the cell was checked: once for the added character, never otherwise.
      grid->OnLeaveCell = [&asked](int, std::string&) {
        ++asked;
        return true;
      };
      window.resize(500, 400);
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      grid->setFocus();
      grid->SetCurCol(2);
      // Column 2 is the field that was given the stored bytes; the editor opened on it must show
      // them decoded as 王喆a.
      grid->ShowEditCursor();
      TInplaceEdit* ed = grid->InplaceEditor();
      ASSERT_TRUE(ed && ed->isVisible());
      ed->setFocus();
      EXPECT_EQ(ed->text(), QString::fromUtf8("王喆a"));
      // End puts the caret after the stored text, so each edit below works at its end and leaves
      // the earlier characters alone.
      QTest::keyClick(ed, Qt::Key_End);
      switch (e.edit) {
        case Edit::Unchanged: break;
        case Edit::TypedAndRemoved:
          QTest::keyClicks(ed, QStringLiteral("x"));
          QTest::keyClick(ed, Qt::Key_Backspace);
          break;
        case Edit::Added: QTest::keyClicks(ed, QStringLiteral("c")); break;
        case Edit::LackingCharTyped: {
          // The character arrives as the event's text with no key code, so only the text check can
          // stop it.
          QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("镕"));
          QApplication::sendEvent(ed, &key);
          // The refusal is reported while typing, before any way out is taken, and the editor text
          // stays as it was.
          EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
          EXPECT_EQ(seam.lastText(), QString::fromUtf8("字符“镕”不是GB2312字符, 不能输入!"));
          break;
        }
      }
      const bool added = e.edit == Edit::Added;
      EXPECT_EQ(ed->text(), QString::fromUtf8(added ? "王喆ac" : "王喆a"));
      testsupport::Pointer pointer(window);
      switch (w.way) {
        case Way::Down: QTest::keyClick(ed, Qt::Key_Down); break;
        case Way::Tab: QTest::keyClick(ed, Qt::Key_Tab); break;
        case Way::ClickOtherCell:
          // The cell's centre is in viewport coordinates and is mapped to the window, where the
          // pointer clicks.
          pointer.click(grid->viewport()->mapTo(&window, grid->CellScreenRect(1, 2).center()));
          break;
        case Way::Close: window.close(); break;
      }
      EXPECT_EQ(asked, added ? 1 : 0);
      EXPECT_EQ(seam.count(testsupport::SeamEvent::Information), e.edit == Edit::LackingCharTyped ? 1 : 0);
      // Flushing before the checks makes any buffered write reach the file.
      d4flush(data);
      if (added) {
        d4go(data, 1);
        // The field is padded with blanks, so only the right is trimmed; the stored bytes must
        // come back unchanged with c after them.
        EXPECT_EQ(text::trimRight(d4fieldJ(data, 2)->str()), kStored + "c");
      } else {
        EXPECT_EQ(dbftest::readFile(path), before);
      }
      window.hide();
      // The grid is deleted while the table is still open, and the table is closed afterwards.
      delete grid;
      d4close(data);
    }
  }
}

}  // namespace
