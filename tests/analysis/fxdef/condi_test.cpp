// Row conditions: the condition grid checks each condition when its cell is
// left and stores only what compiles; the code library beside it is browsed
// by classification variable (行业 H with segments 2-2-3, 地区 Q) and level.
#include "analysis/fxdef/fxcondi_form.h"
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "platform/text/gb2312.h"
#include "support/grid_typing.h"
#include "support/fx_work_tree.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using namespace quelvora;
using namespace fxtest;
using Rows = std::vector<std::vector<std::string>>;

class Conditions : public WorkTree {
 protected:
  void SetUp() override {
    WorkTree::SetUp();
    writeRegistry(Rows{{"JC0001", text::gbLiteral("甲表"), "1", "", "", "", "", "", "", "", "", ""}});
  }
  void withConditions(const std::function<void(TFXCondiForm*)>& act) {
    withRegistry([&](TFXRegForm* reg) {
      testsupport::whenModal<TFXCondiForm>([&](TFXCondiForm* f) {
        // Typing reaches the grid's editor only in the active window.
        EXPECT_TRUE(testsupport::waitUntil([f] {
          f->activateWindow();
          return f->isActiveWindow();
        }));
        f->condGrid->setFocus();
        act(f);
        f->OKButton->click();
      });
      reg->firstLan->click();
    });
  }
  // Types into a cell of the current row and tries to leave it; true when left.
  static bool enter(TCBGrid* g, int column, const QString& value) {
    g->MoveCol(column);
    testsupport::typeIntoCurrentCell(g, value);
    g->MoveCol(column == 1 ? 2 : 1);
    return g->Col() != column;
  }
  // The four fields of every record of ROW.DBF, GB2312 as stored, trimmed.
  Rows rows() const {
    Rows out;
    Code4 settings;
    Data4* d = d4open(settings, (box() + "JC0001/ROW.DBF").c_str());
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      std::vector<std::string> r;
      for (int j = 1; j <= 4; ++j) r.push_back(text::trim(d4fieldJ(d, j)->str()));
      out.push_back(r);
    }
    code4close(&settings);
    return out;
  }
  // The codes the library grid shows.
  static std::vector<std::string> codes(TCBGrid* g) {
    std::vector<std::string> out;
    for (int k = 0; k < g->recCount(); ++k) out.push_back(text::trim(g->cellText(k, 2).value_or("")));
    return out;
  }
};

TEST_F(Conditions, ConditionsAreStoredOnlyWhenTheyCompile) {
  withConditions([&](TFXCondiForm* f) {
    TCBGrid* g = f->condGrid;
    EXPECT_EQ(g->column(3)->caption, text::gbLiteral("单位码条件(字段名一律为SA01)"));
    f->delItem->click();
    EXPECT_EQ(seam_.beeps, 1);  // nothing to delete
    EXPECT_TRUE(seam_.events.empty());

    f->addItem->click();
    EXPECT_TRUE(enter(g, 1, QStringLiteral("FOOD")));
    EXPECT_FALSE(enter(g, 2, QStringLiteral("Z(13)")));
    EXPECT_EQ(seam_.lastText(), QStringLiteral("非法检索项名称"));
    EXPECT_TRUE(enter(g, 2, QStringLiteral("H(13)")));
    seam_.events.clear();
    EXPECT_FALSE(enter(g, 3, QStringLiteral("SA01=")));
    ASSERT_EQ(seam_.shownTexts().size(), 1);
    EXPECT_TRUE(seam_.lastText().startsWith(QStringLiteral("\r\n\r\nError Number")));
    EXPECT_TRUE(g->editorText().empty());
    EXPECT_TRUE(enter(g, 3, QStringLiteral("SA01=='110100001'")));

    // The split column takes its value from the menu of a double click.
    g->MoveCol(1);
    g->DblClick();
    EXPECT_EQ(f->splitMenu, nullptr);
    g->MoveCol(4);
    g->DblClick();
    ASSERT_NE(f->splitMenu, nullptr);
    f->splitMenu->actions().at(1)->trigger();

    f->addItem->click();
    EXPECT_TRUE(enter(g, 2, QStringLiteral(".T.")));
    EXPECT_TRUE(enter(g, 1, QStringLiteral("ALL")));
    g->First();
    f->detail->click();  // before the first row
    EXPECT_EQ(g->recCount(), 3);
  });
  const std::string sa = "SA01=='110100001'";
  EXPECT_EQ(rows(), (Rows{{"", "", "", ""},
                          {"FOOD", "H(13)", sa, "1"},
                          {"ALL", ".T.", "", ""}}));

  withConditions([&](TFXCondiForm* f) {
    seam_.events.clear();
    seam_.answers = {true};
    f->condGrid->MoveBy(1);
    f->delItem->click();
    EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("删除选中的甲栏吗?")});
  });
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[1][1], ".T.");
}

TEST_F(Conditions, TheCodeLibraryIsBrowsedByVariableAndLevel) {
  withConditions([&](TFXCondiForm* f) {
    ASSERT_EQ(f->IVAR->count(), 2);
    EXPECT_EQ(f->IVAR->itemText(0), QStringLiteral("行业"));
    // The variable's own code (all zeros) heads its first level.
    EXPECT_EQ(codes(f->codeGrid), (std::vector<std::string>{"0000", "1300", "2600"}));
    f->codeGrid->MoveBy(2);
    f->NextRank->click();
    EXPECT_EQ(codes(f->codeGrid), (std::vector<std::string>{"2610", "2620"}));
    f->PrevRank->click();
    EXPECT_EQ(codes(f->codeGrid), (std::vector<std::string>{"0000", "1300", "2600"}));
    f->IVAR->setCurrentIndex(1);
    f->IVARChange(1);
    EXPECT_EQ(codes(f->codeGrid), (std::vector<std::string>{"000000", "110000"}));
  });
  EXPECT_TRUE(fs::exists(box() + "JC0001/ROW.DBF"));
}

// Leaving the form while a cell is still being typed leaves the cell as a
// move does, whatever the way out: a caption, or a condition that compiles,
// is in ROW.DBF afterwards; a condition that does not compile keeps the form
// open on the cell with the compiler's message, and ROW.DBF keeps what it
// had. (The form hides before the editor loses the focus, and that loss
// leaves no cell.)
TEST_F(Conditions, EveryWayOutLeavesTheCellBeingTyped) {
  withConditions([&](TFXCondiForm* f) {
    f->addItem->click();
    EXPECT_TRUE(enter(f->condGrid, 1, QStringLiteral("OLD")));
    EXPECT_TRUE(enter(f->condGrid, 2, QStringLiteral("Q(11)")));
  });
  const Rows before = rows();
  ASSERT_EQ(before, (Rows{{"OLD", "Q(11)", "", ""}}));
  const QString rowFile = QString::fromStdString(box() + "JC0001/ROW.DBF");
  QFile original(rowFile);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray bytes = original.readAll();
  original.close();

  enum class Way { Esc, Close, Reject, CloseButton };
  const std::pair<Way, const char*> ways[] = {
      {Way::Esc, "Esc"}, {Way::Close, "close()"}, {Way::Reject, "reject()"}, {Way::CloseButton, "C.关 闭"}};
  struct Typing {
    int column;
    const char* text;
    bool compiles;
  };
  const Typing typings[] = {{1, "FOOD", true}, {2, "H(13)", true}, {2, "Z(13)", false}};
  for (const auto& [way, wayName] : ways) {
    for (const Typing& t : typings) {
      SCOPED_TRACE(std::string(wayName) + ", column " + std::to_string(t.column) + " " + t.text);
      QFile restore(rowFile);
      ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
      restore.write(bytes);
      restore.close();
      bool reached = false, closed = false, onCell = false;
      QStringList shown;
      withRegistry([&](TFXRegForm* reg) {
        testsupport::whenModal<TFXCondiForm>([&](TFXCondiForm* f) {
          reached = true;
          EXPECT_TRUE(testsupport::waitUntil([f] {
            f->activateWindow();
            return f->isActiveWindow();
          }));
          TCBGrid* g = f->condGrid;
          g->setFocus();
          g->MoveCol(t.column);
          TInplaceEdit* ed = testsupport::typeIntoCurrentCell(g, QString::fromLatin1(t.text));
          seam_.events.clear();
          if (ed && ed->hasFocus()) {
            switch (way) {
              case Way::Esc: QTest::keyClick(ed, Qt::Key_Escape); break;
              case Way::Close: f->close(); break;
              case Way::Reject: f->reject(); break;
              case Way::CloseButton: f->OKButton->click(); break;
            }
          } else {
            ADD_FAILURE() << "the cell's editor has not the focus";
          }
          closed = !f->isVisible();
          shown = seam_.shownTexts();
          if (!closed) {
            onCell = g->Col() == t.column && ed->hasFocus() && ed->text() == QString::fromLatin1(t.text);
            f->hide();
          }
        });
        reg->firstLan->click();
      });
      ASSERT_TRUE(reached);
      Rows expected = before;
      if (t.compiles) {
        expected[0][static_cast<std::size_t>(t.column - 1)] = t.text;
        EXPECT_TRUE(closed);
        EXPECT_TRUE(shown.isEmpty());
      } else {
        EXPECT_FALSE(closed);
        EXPECT_TRUE(onCell);
        EXPECT_EQ(shown.join(" | ").toStdString(), "非法检索项名称");
      }
      EXPECT_EQ(rows(), expected);
    }
  }
}

}  // namespace
