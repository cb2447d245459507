// Row conditions: the condition grid checks each condition when its cell is
// left and stores only what compiles; the code library beside it is browsed
// by classification variable (行业 H with segments 2-2-3, 地区 Q) and level.
#include "analysis/fxdef/fxcondi_form.h"
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"
#include "platform/text/gb2312.h"
#include "platform/ui/one_line.h"
#include "support/byte_limit_probe.h"
#include "support/dbf_peer_read.h"
#include "support/fx_tables.h"
#include "support/dbf_peer_read.h"
#include "support/fx_work_tree.h"
#include "support/grid_typing.h"
#include "support/pointer.h"
#include "support/stored_text_edits.h"
#include "support/typing.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using namespace quelvora;
using namespace fxtest;
using Rows = std::vector<std::vector<std::string>>;

// The editor of the current row's caption (汉字含义), focused; null, with a
// failure told, when none shows.
TInplaceEdit* captionEditor(TFXCondiForm* f) {
  TCBGrid* g = f->condGrid;
  g->setFocus();
  g->MoveCol(1);
  g->ShowEditCursor();
  TInplaceEdit* ed = g->InplaceEditor();
  if (!ed || !ed->isVisible()) {
    ADD_FAILURE() << "no editor on the caption";
    return nullptr;
  }
  ed->setFocus();
  return ed;
}

class Conditions : public WorkTree {
 protected:
  void SetUp() override {
    WorkTree::SetUp();
    writeRegistry(Rows{{"JC0001", text::gbLiteral("甲表"), "1", "", "", "", "", "", "", "", "", ""}});
  }
  // Opens 分析表甲栏条件定义 for the registry's first table, active.
  template <class Act>
  bool withActiveConditions(Act act) {
    return withActiveForm<TFXCondiForm>([](TFXRegForm* reg) { reg->firstLan->click(); }, act);
  }
  void withConditions(const std::function<void(TFXCondiForm*)>& act) {
    withActiveConditions([&](TFXCondiForm* f) {
      f->condGrid->setFocus();
      act(f);
      f->OKButton->click();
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
    EXPECT_EQ(g->editorText(), "SA01=");  // kept for the operator to mend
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

// A unit condition that cannot be checked is refused and writes nothing: a
// text the engine cannot parse over SLIST.DBF (the engine's message), and
// any text while SLIST.DBF cannot be opened (a message naming it). Told
// once; the condition stored before stays in ROW.DBF to the byte, and the
// editor keeps what was typed for the operator to mend.
TEST_F(Conditions, ARefusedUnitConditionKeepsWhatWasStored) {
  const std::string stored = "SA01=='110000001'";
  withConditions([&](TFXCondiForm* f) {
    f->addItem->click();
    EXPECT_TRUE(enter(f->condGrid, 3, QString::fromStdString(stored)));
  });
  ASSERT_EQ(rows(), (Rows{{"", "", stored, ""}}));
  const std::string rowFile = box() + "JC0001/ROW.DBF";
  const std::string bytes = testsupport::fileBytes(rowFile);
  const struct {
    const char* name;
    const char* typed;
    bool slistMissing;
    QString told;  // how the message begins
  } cases[] = {
      {"a text the engine cannot parse", "SA01=", false, QStringLiteral("\r\n\r\nError Number")},
      {"SLIST.DBF missing", "SA01=='110100001'", true, QStringLiteral("不能打开文件")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string slist = box() + "SLIST.DBF";
    if (c.slistMissing) fs::rename(slist, slist + ".away");
    const QString typed = QString::fromLatin1(c.typed);
    bool reached = false, left = true;
    QString editorText;
    reached = withActiveConditions([&](TFXCondiForm* f) {
      f->condGrid->setFocus();
      seam_.events.clear();
      left = enter(f->condGrid, 3, typed);
      if (TInplaceEdit* ed = f->condGrid->InplaceEditor()) editorText = ed->text();
      f->hide();
    });
    if (c.slistMissing) fs::rename(slist + ".away", slist);
    ASSERT_TRUE(reached);
    EXPECT_FALSE(left);
    const QStringList shown = seam_.shownTexts();
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown[0].startsWith(c.told)) << shown[0].toStdString();
    if (c.slistMissing) {
      EXPECT_TRUE(shown[0].contains(QStringLiteral("SLIST.DBF"))) << shown[0].toStdString();
    }
    EXPECT_EQ(editorText, typed);
    EXPECT_TRUE(testsupport::fileBytes(rowFile) == bytes) << "ROW.DBF changed: " << testing::PrintToString(rows());
  }
}

// A paste into a condition cell goes through the width check a typed key
// gets: a text one byte beyond 汉字含义's 60 bytes, pasted or committed by an
// input method over the cell's text, is refused whole with one beep and the
// width message once, and ROW.DBF stays as it was to the byte. A text of
// several lines pastes its first line, which is what the field holds.
TEST_F(Conditions, APasteMeetsTheCellsWidthAndTakesOneLine) {
  ui::installOneLineBoxes();
  withConditions([&](TFXCondiForm* f) {
    f->addItem->click();
    EXPECT_TRUE(enter(f->condGrid, 1, QStringLiteral("FOOD")));
  });
  const std::string rowFile = box() + "JC0001/ROW.DBF";
  const std::string bytes = testsupport::fileBytes(rowFile);
  const QString beyond = QString(61, QLatin1Char('a'));
  const QString chineseBeyond = testsupport::chineseOfBytes(61);
  const struct {
    const char* way;
    std::function<void(TInplaceEdit*, const QString&)> put;
  } ways[] = {
      {"Ctrl+V", [](TInplaceEdit* ed, const QString& t) {
         QApplication::clipboard()->setText(t);
         QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
       }},
      {"Shift+Insert", [](TInplaceEdit* ed, const QString& t) {
         QApplication::clipboard()->setText(t);
         QTest::keyClick(ed, Qt::Key_Insert, Qt::ShiftModifier);
       }},
      {"an input method's commit", [](TInplaceEdit* ed, const QString& t) {
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QApplication::sendEvent(ed, &commit);
       }},
  };
  const QString told = QString::fromUtf8("超出本栏宽度: 最多60个字节(一个汉字占两个字节)!");
  // The editor of 汉字含义 opened by Return, its text selected.
  auto openFirstCell = [](TCBGrid* g) -> TInplaceEdit* {
    g->MoveCol(1);
    QTest::keyClick(g, Qt::Key_Return);
    QApplication::processEvents();
    TInplaceEdit* ed = g->InplaceEditor();
    if (ed) ed->selectAll();
    return ed && ed->isVisible() ? ed : nullptr;
  };
  for (const auto& w : ways) {
    for (const QString& text : {beyond, chineseBeyond, beyond + QStringLiteral("\r\nb")}) {
      SCOPED_TRACE(std::string(w.way) + ": " + text.toStdString());
      QString kept;
      withConditions([&](TFXCondiForm* f) {
        TCBGrid* g = f->condGrid;
        TInplaceEdit* ed = openFirstCell(g);
        ASSERT_TRUE(ed);
        seam_.events.clear();
        seam_.beeps = 0;
        w.put(ed, text);
        QApplication::processEvents();
        kept = ed->text();
        EXPECT_EQ(seam_.beeps, 1);
        EXPECT_EQ(seam_.shownTexts(), QStringList{told});
        g->MoveCol(2);
      });
      EXPECT_EQ(kept, QStringLiteral("FOOD"));
      EXPECT_TRUE(testsupport::fileBytes(rowFile) == bytes) << "ROW.DBF changed: " << testing::PrintToString(rows());
    }
  }
  // 60 bytes go in; of several lines, the first; a tab is a blank, which
  // the grid leaves out of a stored text as it leaves out typed ones.
  const struct {
    QString pasted;
    std::string stored;
  } fits[] = {{QString(60, QLatin1Char('b')), std::string(60, 'b')},
              {QStringLiteral("a\r\nb"), "a"},
              {QStringLiteral("\ta\tb\n"), "ab"}};
  for (const auto& c : fits) {
    SCOPED_TRACE(c.pasted.toStdString());
    withConditions([&](TFXCondiForm* f) {
      TCBGrid* g = f->condGrid;
      TInplaceEdit* ed = openFirstCell(g);
      ASSERT_TRUE(ed);
      seam_.beeps = 0;
      seam_.events.clear();
      QApplication::clipboard()->setText(c.pasted);
      QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(ed->text(), ui::oneLine(c.pasted));
      g->MoveCol(2);
      EXPECT_EQ(seam_.beeps, 0);
      EXPECT_EQ(seam_.shownTexts(), QStringList());
    });
    const auto stored = testsupport::peerRecords(rowFile);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0], c.stored);
    const std::string raw = testsupport::readDbf(rowFile).at(0).values.at(0);
    EXPECT_TRUE(std::none_of(raw.begin(), raw.end(), [](char b) { return static_cast<unsigned char>(b) < 0x20; }));
  }
}

// Whatever leaves a cell being typed leaves it once, as a move does: a key
// that moves, Tab, a click on another condition cell, into the code grid or
// on C.关 闭, Esc, the title bar's close, reject(). A caption, or a condition
// that compiles, is in its own row of ROW.DBF afterwards (and the ways that
// close the form close it); a condition that does not compile shows the
// compiler's message once, leaves ROW.DBF as it was to the byte, and keeps
// the form open on the cell with the text typed, where the keys go on
// typing, and the button clicked is not left pressed. Shift+Tab and then
// Return leave the cell twice over: each time checked as a move is.
TEST_F(Conditions, EveryWayOutLeavesTheCellBeingTyped) {
  // Two rows, so that Down and Up have a row to go to.
  withConditions([&](TFXCondiForm* f) {
    f->addItem->click();
    EXPECT_TRUE(enter(f->condGrid, 1, QStringLiteral("OLD")));
    EXPECT_TRUE(enter(f->condGrid, 2, QStringLiteral("Q(11)")));
    f->addItem->click();
    EXPECT_TRUE(enter(f->condGrid, 1, QStringLiteral("NEXT")));
  });
  const Rows before = rows();
  ASSERT_EQ(before, (Rows{{"OLD", "Q(11)", "", ""}, {"NEXT", "", "", ""}}));
  const QString rowFile = QString::fromStdString(box() + "JC0001/ROW.DBF");
  auto fileBytes = [&rowFile] {
    QFile file(rowFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray bytes = fileBytes();
  ASSERT_FALSE(bytes.isEmpty());

  enum class Way {
    Down, Up, Tab, ShiftTabReturn, ClickCondCell, ClickCodeGrid, MouseOnClose, Esc, Close, Reject, CloseByCode
  };
  const struct {
    Way way;
    const char* name;
    int row;  // the row typed in
    bool closes;
    int leaves = 1;  // how often the way tries to leave a cell that refuses
  } ways[] = {
      {Way::Down, "Down", 1, false},
      {Way::Up, "Up", 2, false},
      {Way::Tab, "Tab", 1, false},
      {Way::ShiftTabReturn, "Shift+Tab, then Return", 1, false, 2},
      {Way::ClickCondCell, "a click on another condition cell", 1, false},
      {Way::ClickCodeGrid, "a click into the code grid", 1, false},
      {Way::MouseOnClose, "a click on C.关 闭", 1, true},
      {Way::Esc, "Esc", 1, true},
      {Way::Close, "close()", 1, true},
      {Way::Reject, "reject()", 1, true},
      {Way::CloseByCode, "C.关 闭 clicked by code", 1, true},
  };
  struct Typing {
    int column;
    const char* text;
    const char* refusal;  // the compiler's message; null when it compiles
  };
  const Typing typings[] = {{1, "FOOD", nullptr},
                            {2, "H(13)", nullptr},
                            {2, "Z(13)", "非法检索项名称"},
                            {2, "H='01'", "缺少左括号"},
                            {2, "SA01=", "非法检索项名称"}};
  for (const auto& w : ways) {
    for (const Typing& t : typings) {
      SCOPED_TRACE(std::string(w.name) + ", row " + std::to_string(w.row) + " column " + std::to_string(t.column) +
                   " " + t.text);
      QFile restore(rowFile);
      ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
      restore.write(bytes);
      restore.close();
      const QString text = QString::fromLatin1(t.text);
      bool reached = false, closed = false;
      QStringList shown;
      reached = withActiveConditions([&](TFXCondiForm* f) {
        TCBGrid* g = f->condGrid;
        g->setFocus();
        g->MoveBy(w.row - 1);
        g->MoveCol(t.column);
        TInplaceEdit* ed = testsupport::typeIntoCurrentCell(g, text);
        seam_.events.clear();
        if (!ed || !ed->hasFocus()) {
          ADD_FAILURE() << "the cell's editor has not the focus";
          f->hide();
          return;
        }
        testsupport::Pointer pointer(*f);
        auto clickOn = [&](QWidget* target, QPoint at) { pointer.click(target->mapTo(f, at)); };
        switch (w.way) {
          case Way::Down: QTest::keyClick(ed, Qt::Key_Down); break;
          case Way::Up: QTest::keyClick(ed, Qt::Key_Up); break;
          case Way::Tab: QTest::keyClick(ed, Qt::Key_Tab); break;
          case Way::ShiftTabReturn: {
            QTest::keyClick(ed, Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : f, Qt::Key_Return);
            break;
          }
          case Way::ClickCondCell:
            clickOn(g->viewport(), g->CellScreenRect(t.column, 2).center());
            break;
          case Way::ClickCodeGrid:
            clickOn(f->codeGrid->viewport(), f->codeGrid->CellScreenRect(1, 1).center());
            break;
          case Way::MouseOnClose: clickOn(f->OKButton, f->OKButton->rect().center()); break;
          case Way::Esc: QTest::keyClick(ed, Qt::Key_Escape); break;
          case Way::Close: f->close(); break;
          case Way::Reject: f->reject(); break;
          case Way::CloseByCode: f->OKButton->click(); break;
        }
        QApplication::processEvents();  // what the way leaves for later has run
        closed = !f->isVisible();
        shown = seam_.shownTexts();
        EXPECT_FALSE(f->OKButton->isDown());
        if (closed) return;
        if (t.refusal) {
          EXPECT_EQ(g->recordPos, w.row);
          EXPECT_EQ(g->Col(), t.column);
          EXPECT_TRUE(ed->isVisible() && ed->hasFocus());
          EXPECT_EQ(ed->text(), text);
          QTest::keyClicks(ed, QStringLiteral("x"));
          EXPECT_EQ(ed->text(), text + "x");
        } else {
          // The way went on: the cell was left.
          EXPECT_FALSE(ed->hasFocus());
          if (w.way == Way::ClickCodeGrid) {
            EXPECT_TRUE(f->codeGrid->hasFocus());
          }
          if (w.way == Way::Down || w.way == Way::Up) {
            EXPECT_EQ(g->recordPos, w.way == Way::Down ? 2 : 1);
          }
        }
        f->hide();
      });
      ASSERT_TRUE(reached);
      if (t.refusal) {
        EXPECT_FALSE(closed);
        QStringList told;
        for (int i = 0; i < w.leaves; ++i) told << QString::fromUtf8(t.refusal);
        EXPECT_EQ(shown.join(" | ").toStdString(), told.join(" | ").toStdString());
        EXPECT_EQ(fileBytes(), bytes) << "ROW.DBF changed";
      } else {
        Rows expected = before;
        expected[static_cast<std::size_t>(w.row - 1)][static_cast<std::size_t>(t.column - 1)] = t.text;
        EXPECT_EQ(closed, w.closes);
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(rows(), expected);
      }
    }
  }
}

// A caption written on a GBK code page (宝镕喆ab: 镕 and 喆 are not GB2312):
// unchanged or put back it writes nothing and says nothing, whatever leaves
// the cell; changed around them it keeps their bytes; 镕 typed is refused as
// it is typed, named once.
TEST_F(Conditions, AStoredGbkCaptionIsWrittenOnlyWhenChanged) {
  withConditions([&](TFXCondiForm* f) {
    f->addItem->click();
    EXPECT_TRUE(enter(f->condGrid, 1, QStringLiteral("OLD")));
    f->addItem->click();
    EXPECT_TRUE(enter(f->condGrid, 1, QStringLiteral("NEXT")));
  });
  const std::string stored = "\xB1\xA6\xE9\x46\x86\xB4" "ab";
  {
    Code4 settings;
    Data4* d = d4open(settings, (box() + "JC0001/ROW.DBF").c_str());
    ASSERT_NE(d, nullptr);
    d4go(d, 1);
    d4fieldJ(d, 1)->assign(stored);
    d4close(d);
    code4close(&settings);
  }
  const QString rowFile = QString::fromStdString(box() + "JC0001/ROW.DBF");
  auto fileBytes = [&rowFile] {
    QFile file(rowFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray bytes = fileBytes();
  using testsupport::CellWay;
  using testsupport::StoredEdit;
  for (const auto& e : testsupport::storedEdits()) {
    for (const auto& w : testsupport::cellWays()) {
      SCOPED_TRACE(std::string(e.name) + ", left by " + w.name);
      QFile restore(rowFile);
      ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
      restore.write(bytes);
      restore.close();
      QStringList shown;
      withActiveConditions([&](TFXCondiForm* f) {
        TCBGrid* g = f->condGrid;
        TInplaceEdit* ed = captionEditor(f);
        if (!ed) {
          f->hide();
          return;
        }
        EXPECT_EQ(ed->text(), QString::fromUtf8("宝镕喆ab"));
        seam_.events.clear();
        testsupport::applyStoredEdit(ed, e.edit);
        testsupport::Pointer pointer(*f);
        switch (w.way) {
          case CellWay::Down: QTest::keyClick(ed, Qt::Key_Down); break;
          case CellWay::Tab: QTest::keyClick(ed, Qt::Key_Tab); break;
          case CellWay::ClickOtherCell:
            pointer.click(g->viewport()->mapTo(f, g->CellScreenRect(2, 2).center()));
            break;
          case CellWay::Close: f->close(); break;
        }
        QApplication::processEvents();
        shown = seam_.shownTexts();
        f->hide();
      });
      if (e.edit == StoredEdit::LackingCharTyped) {
        EXPECT_EQ(shown, QStringList{QString::fromUtf8("字符“镕”不是GB2312字符, 不能输入!")});
      } else {
        EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
      }
      if (e.edit == StoredEdit::Added) {
        EXPECT_EQ(rows(), (Rows{{stored + "c", "", "", ""}, {"NEXT", "", "", ""}}));
      } else {
        EXPECT_EQ(fileBytes(), bytes) << "ROW.DBF changed";
      }
    }
  }
}

// The middle dot of names (阿沛·阿旺晋美) and the dash, as input methods type
// them, key by key or committed whole: a caption takes them and stores
// GB2312's A1A4 and A1AA, as another reader of the file reads them.
TEST_F(Conditions, TheMiddleDotAndTheDashAreTypedAsGb2312Has) {
  const struct {
    const char* text;
    bool composed;  // one input-method commit, else a key per character
    std::string bytes;
  } cases[] = {
      {"阿沛·阿旺", false, "\xB0\xA2\xC5\xE6\xA1\xA4\xB0\xA2\xCD\xFA"},
      {"甲——乙", false, "\xBC\xD7\xA1\xAA\xA1\xAA\xD2\xD2"},
      {"阿沛·阿旺", true, "\xB0\xA2\xC5\xE6\xA1\xA4\xB0\xA2\xCD\xFA"},
      {"甲——乙", true, "\xBC\xD7\xA1\xAA\xA1\xAA\xD2\xD2"},
  };
  QStringList shown;
  withConditions([&](TFXCondiForm* f) {
    TCBGrid* g = f->condGrid;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (c.composed ? ", composed" : ", by keys"));
      f->addItem->click();
      TInplaceEdit* ed = captionEditor(f);
      ASSERT_TRUE(ed);
      const QString typed = QString::fromUtf8(c.text);
      testsupport::typeOrCommit(ed, typed, c.composed);
      EXPECT_EQ(ed->text(), typed);
      g->MoveCol(2);  // the cell is left, its text checked and stored
      EXPECT_EQ(g->Col(), 2);
    }
    QApplication::processEvents();
    shown = seam_.shownTexts();
  });
  EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
  const Rows stored = rows();
  const auto peer = testsupport::peerRecords(box() + "JC0001/ROW.DBF");
  ASSERT_EQ(stored.size(), std::size(cases));
  ASSERT_EQ(peer.size(), std::size(cases));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(stored[k][0], cases[k].bytes);
    EXPECT_EQ(peer[k][0], cases[k].text);
  }
}

// A caption another tool cut in the middle of a character (ab and the first
// byte E7): shown as "ab\uFFFD". Typing after the mark would join the byte
// to what is typed (E7 43 reads back as 鏑), so the typing is refused as it
// comes, named once, and nothing is written; typed before it, the byte is
// kept and the caption reads back as shown.
TEST_F(Conditions, ACaptionEndingInHalfACharacterIsNeverJoinedToWhatIsTyped) {
  withConditions([&](TFXCondiForm* f) {
    f->addItem->click();
    EXPECT_TRUE(enter(f->condGrid, 1, QStringLiteral("OLD")));
  });
  const QString rowFile = QString::fromStdString(box() + "JC0001/ROW.DBF");
  auto fileBytes = [&rowFile] {
    QFile file(rowFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QString mark(QChar(0xFFFD));
  for (const auto& c : testsupport::halfCharacterCases()) {
    SCOPED_TRACE(c.name);
    {
      Code4 settings;
      Data4* d = d4open(settings, (box() + "JC0001/ROW.DBF").c_str());
      ASSERT_NE(d, nullptr);
      d4go(d, 1);
      d4fieldJ(d, 1)->assign("ab\xE7");
      d4close(d);
      code4close(&settings);
    }
    const QByteArray before = fileBytes();
    QStringList shown;
    QString edited;
    withActiveConditions([&](TFXCondiForm* f) {
      TInplaceEdit* ed = captionEditor(f);
      if (!ed) {
        f->hide();
        return;
      }
      EXPECT_EQ(ed->text(), "ab" + mark);
      seam_.events.clear();
      seam_.beeps = 0;
      QTest::keyClick(ed, Qt::Key_End);
      if (!c.atEnd) QTest::keyClick(ed, Qt::Key_Left);
      testsupport::typeOrCommit(ed, QString::fromUtf8(c.typed), c.composed);
      edited = ed->text();
      QTest::keyClick(ed, Qt::Key_Tab);
      QApplication::processEvents();
      shown = seam_.shownTexts();
      if (c.atEnd) {
        EXPECT_EQ(seam_.beeps, 1);
      }
      f->hide();
    });
    if (c.atEnd) {
      EXPECT_EQ(edited, "ab" + mark);
      EXPECT_EQ(shown, QStringList{QString::fromUtf8("字符“\xEF\xBF\xBD”不是GB2312字符, 不能输入!")});
      EXPECT_EQ(fileBytes(), before) << "ROW.DBF changed";
    } else {
      EXPECT_EQ(edited, "abC" + mark);
      EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
      ASSERT_EQ(rows().size(), 1u);
      EXPECT_EQ(rows()[0][0], "abC\xE7");
      EXPECT_EQ(text::decode(rows()[0][0]), edited);
    }
  }
}

}  // namespace
