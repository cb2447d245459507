// An Alt chord that is no mnemonic of the window types nothing into a grid
// cell, whether the cell's editor is shut (the grid takes the character and
// opens it) or open; plain keys go on typing.
#include "data/grid/inplace_edit.h"
#include "data/grid/qz_custom_grid.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

class TextGrid : public TQZ_CustomGrid {
 public:
  std::map<std::pair<int32_t, int32_t>, std::string> texts;

  void DrawCell(QPainter&, int32_t, int32_t, const QRect&, DrawState) override {}
  std::string GetEditText(int32_t c, int32_t r) override { return texts[{c, r}]; }
  void SetEditText(int32_t c, int32_t r, const std::string& v) override { texts[{c, r}] = v; }
};

TEST(GridAltChord, TypesNothingIntoTheCell) {
  TextGrid g;
  g.SetOptions(g.Options() | goEditing);
  g.show();
  g.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
  g.setFocus();
  QTest::keyClick(&g, Qt::Key_K, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_FALSE(g.EditorActive());
  EXPECT_EQ((g.texts[{1, 1}]), "");

  QTest::keyClick(&g, Qt::Key_A);
  QApplication::processEvents();
  ASSERT_TRUE(g.EditorActive());
  TInplaceEdit* editor = g.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_K, Qt::AltModifier);
  QTest::keyClick(editor, Qt::Key_B);
  EXPECT_EQ(editor->text().toStdString(), "ab");
  EXPECT_EQ((g.texts[{1, 1}]), "ab");
}

}  // namespace
