// Column items: the item editor in its three modes and its checks, the item
// list's completeness mark in the registry, and the batch definition, over
// the demo year of a work tree made by the analysis initialisation. The
// source tables: C10101 (3 rows 合计, 食品制造业, 化学工业; 4 columns; two
// supplementary items) and A20101 (4 rows, 3 columns 单位数, 从业人员, 营业收入).
#include "analysis/fxdef/col_items.h"
#include "analysis/fxdef/fxbl_form.h"
#include "analysis/fxdef/fxitem_form.h"
#include "analysis/fxdef/multi_form.h"
#include "data/grid/cb_grid.h"
#include "platform/text/gb2312.h"
#include "support/fx_work_tree.h"
#include "support/pointer.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace {

using namespace quelvora;
using namespace fxtest;
using Rows = std::vector<std::vector<std::string>>;

class Items : public WorkTree {
 protected:
  void SetUp() override {
    WorkTree::SetUp();
    writeRegistry(Rows{{"ZH0001", text::gbLiteral("甲表"), "2", "", "", "", "", "", "", "", "", ""}});
  }
  // Runs act in the item list of ZH0001, then closes it with its button.
  void withItems(const std::function<void(TFXBLForm*)>& act) {
    withRegistry([&](TFXRegForm* reg) {
      testsupport::whenModal<TFXBLForm>([&](TFXBLForm* f) {
        act(f);
        f->LMDButton5->click();
      });
      reg->binlan->click();
    });
  }
  // Opens the editor with the button and runs fill in it; a form left open is
  // cancelled, and hidden when a field it holds refuses the cancel too.
  static void editor(QPushButton* button, const std::function<void(TFXItemForm*)>& fill) {
    testsupport::whenModal<TFXItemForm>([=](TFXItemForm* e) {
      fill(e);
      if (e->isVisible()) e->CancelButton->click();
      if (e->isVisible()) e->hide();
    });
    button->click();
  }
  // Focus moves (the leaving checks) need the editor to be the active window.
  static void activate(TFXItemForm* e) {
    EXPECT_TRUE(testsupport::waitUntil([e] {
      e->activateWindow();
      return e->isActiveWindow();
    }));
  }
  static void source(TFXItemForm* e, int index) {
    e->RadioCellGroup->button(index)->click();
  }
  static void chooseTable(TFXItemForm* e, int index) {
    e->TabListBox->setCurrentIndex(index);
    e->TabListBoxChange();
  }
  Rows items() const { return testsupport::peerRecords(box() + "ZH0001/COL.DBF"); }
};

TEST_F(Items, TheEditorWritesItemsOfEachKindAndTheListMarksThemComplete) {
  withItems([&](TFXBLForm* f) {
    editor(f->Appendutton, [](TFXItemForm* e) {
      EXPECT_EQ(e->YearListBox->currentText(), QStringLiteral("2002"));
      EXPECT_TRUE(e->MULTI->isVisible());
      EXPECT_TRUE(e->TabListBox->itemText(0).startsWith(QStringLiteral("C10101-[  3x  4]-工业企业")));
      e->RowEdit->setText("2");
      e->RowEdit->setModified(true);
      e->ColEdit->setText("3");
      e->ColEdit->setModified(true);
      activate(e);
      e->ColEdit->setFocus();
      e->RowEdit->setFocus();  // leaving ColEdit rebuilds the name and the numbers
      EXPECT_EQ(e->ItemNameEdit->text(), QStringLiteral("食品制造业*从业人员"));
      EXPECT_EQ(e->dataLen->text(), QStringLiteral("10"));
      e->QiListBox->setCurrentIndex(2);
      e->user_Shuzhi->setCurrentIndex(4);
      e->CloseButton->click();
      EXPECT_FALSE(e->isVisible());
    });
    editor(f->Appendutton, [](TFXItemForm* e) {
      source(e, 1);
      EXPECT_TRUE(e->otherList->isEnabled());
      EXPECT_FALSE(e->RowEdit->isEnabled());
      e->otherList->setCurrentIndex(1);
      e->SelectOtherItem();
      e->CloseButton->click();
    });
    editor(f->Appendutton, [](TFXItemForm* e) {
      chooseTable(e, 1);
      source(e, 2);
      e->ComputeEdit->setText(QStringLiteral("L1+L2"));
      e->ItemNameEdit->setText(QStringLiteral("合计"));
      e->CloseButton->click();
    });
    EXPECT_EQ(f->grid->recCount(), 3);
  });
  const auto peer = testsupport::peerRead(box() + "ZH0001/COL.DBF");
  EXPECT_EQ(peer.fields, (std::vector<std::string>{"NAME", "YEAR", "TABNO", "TABNAME", "QI", "CELL", "TMODE", "OTHER",
                                                   "COMPUTE", "GETORCPU", "ENABLE", "DSOUCRE", "UNITKEY", "UNITSINFO",
                                                   "MAX_ROW", "MAX_COL", "STARTNO", "LEN", "DEC", "UNIT", "C_UNIT",
                                                   "TIMES"}));
  const std::string c10101 = "工业企业生产情况季报";
  EXPECT_EQ(peer.records, (Rows{
      {"食品制造业*从业人员", "2002", "C10101", c10101, "2", "H2L3", "", "0", "", "0", "", "2", "", "", "3", "4", "3",
       "10", "0", "人", "万", "10000"},
      {"联系电话", "2002", "C10101", c10101, "1", "H1L1", "", "2", "", "2", "", "2", "", "", "3", "4", "2", "15", "0",
       "", "无", "1"},
      {"合计", "2002", "A20101", "统计单位基本情况年报", "1", "H1L1", "", "0", "L1+L2", "1", "", "2", "", "", "4", "3",
       "0", "8", "0", "个", "无", "1"}}));
  EXPECT_EQ(registry().at(0).at(3), "1");  // BL
  EXPECT_EQ(registry().at(0).at(7), "3");  // BLNUM

  // Editing reads an item back and moves through the list, saving on the way.
  withItems([&](TFXBLForm* f) {
    editor(f->EditButton, [&](TFXItemForm* e) {
      EXPECT_TRUE(e->NextButton->isVisible());
      EXPECT_EQ(e->TabListBox->currentIndex(), 0);
      EXPECT_EQ(e->RowEdit->text(), QStringLiteral("2"));
      EXPECT_EQ(e->QiListBox->currentText(), QStringLiteral("二季度"));
      EXPECT_EQ(e->user_Shuzhi->currentIndex(), 4);
      e->NextButton->click();
      EXPECT_EQ(e->RadioCellGroup->checkedId(), 1);
      EXPECT_EQ(e->otherList->currentIndex(), 1);
      e->BottomButton->click();
      EXPECT_EQ(e->ComputeEdit->text(), QStringLiteral("L1+L2"));
      const int beeps = seam_.beeps;
      e->NextButton->click();
      EXPECT_EQ(seam_.beeps, beeps + 1);
    });
  });
  EXPECT_EQ(items().size(), 3u);
}

struct Refusal {
  const char* name;
  std::function<void(TFXItemForm*)> fill;
  const char* message;  // the start of the text shown
};

TEST_F(Items, TheEditorRefusesIncompleteOrWrongItemsAndKeepsTheListAsItWas) {
  std::ofstream(box() + "ZH0001/FORM.TAB") << "layout";
  auto computed = [](const char* formula) {
    return [formula](TFXItemForm* e) {
      source(e, 2);
      e->ComputeEdit->setText(QString::fromUtf8(formula));
    };
  };
  const std::vector<Refusal> cases = {
      {"assignment", computed("L1=L2"), "不用赋值语句!"},
      {"row reference", computed("H1L2"), "只支持列的计算!"},
      {"no formula", computed(""), "请定义公式!"},
      {"formula that does not compile", computed("L1+"), "\r\n\r\nError Number"},
      {"decimals as wide as the value", [](TFXItemForm* e) { e->dataDec->setText(e->dataLen->text()); },
       "小数位定义不合法!"},
      {"row outside the table", [](TFXItemForm* e) { e->RowEdit->setText("9"); }, "行号超过范围!"},
      {"no table in the year", [](TFXItemForm* e) {
         e->YearListBox->setCurrentIndex(-1);
         e->YearListBoxChange();
       }, "数据提取路径->[年\\表\\期\\单元(行列及名称)]不完整,不能保存"},
  };
  withItems([&](TFXBLForm* f) {
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.name);
      seam_.events.clear();
      editor(f->Appendutton, [&](TFXItemForm* e) {
        c.fill(e);
        e->CloseButton->click();
        EXPECT_TRUE(e->isVisible());
      });
      ASSERT_FALSE(seam_.shownTexts().isEmpty());
      EXPECT_TRUE(seam_.shownTexts().front().startsWith(QString::fromUtf8(c.message))) << seam_.shownTexts().front().toStdString();
      EXPECT_EQ(f->grid->recCount(), 0);
    }
    // Leaving the formula field checks it too, and the focus goes back; 取消
    // stores nothing and closes the editor without checking it again.
    seam_.events.clear();
    editor(f->Appendutton, [&](TFXItemForm* e) {
      source(e, 2);
      activate(e);
      e->ComputeEdit->setFocus();
      e->ComputeEdit->setText(QStringLiteral("L1=L2"));
      e->dataLen->setFocus();
      QApplication::processEvents();
      EXPECT_EQ(QApplication::focusWidget(), e->ComputeEdit);
      EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("不用赋值语句!")});
      e->CancelButton->click();
      EXPECT_FALSE(e->isVisible());
      EXPECT_EQ(seam_.shownTexts().size(), 1);
    });
  });
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(fs::exists(box() + "ZH0001/FORM.TAB"));  // nothing changed
  EXPECT_EQ(registry().at(0).at(3), "");
  EXPECT_EQ(registry().at(0).at(7), "0");
}

TEST_F(Items, ItemsWithoutAYearAreIncompleteAndDeletingDropsTheLayout) {
  const std::string fields = box() + "ZH0001/COL.DBF";
  withItems([](TFXBLForm*) {});  // creates the file
  {
    Code4 settings;
    Data4* col = d4open(settings, fields.c_str());
    for (const char* year : {"2002", ""}) {
      d4appendStart(col, 0);
      d4blank(col);
      d4field(col, "NAME")->assign("X");
      d4field(col, "YEAR")->assign(year);
      d4append(col);
    }
    code4close(&settings);
  }
  std::ofstream(box() + "ZH0001/FORM.TAB") << "layout";
  withItems([](TFXBLForm* f) { f->EditButton->isEnabled(); });
  EXPECT_EQ(registry().at(0).at(3), "");
  EXPECT_EQ(registry().at(0).at(7), "2");
  EXPECT_TRUE(fs::exists(box() + "ZH0001/FORM.TAB"));
  withItems([](TFXBLForm* f) {
    f->DelButton->click();
    f->DelButton->click();
  });
  EXPECT_EQ(registry().at(0).at(3), "");
  EXPECT_EQ(registry().at(0).at(7), "0");
  EXPECT_FALSE(fs::exists(box() + "ZH0001/FORM.TAB"));
}

// The items are written as they are added, so every way out of the list
// records their count and completeness and drops the layout they changed.
TEST_F(Items, EveryWayOutOfTheListRecordsTheItemsAndDropsTheLayout) {
  const std::string layout = box() + "ZH0001/FORM.TAB";
  const struct {
    const char* name;
    std::function<void(TFXBLForm*)> leave;
  } ways[] = {
      {"Esc", [](TFXBLForm* f) { QTest::keyClick(f, Qt::Key_Escape); }},
      {"the title bar's close", [](TFXBLForm* f) { f->close(); }},
      {"关闭", [](TFXBLForm* f) { f->LMDButton5->click(); }},
  };
  std::size_t count = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    std::ofstream(layout) << "layout";
    withRegistry([&](TFXRegForm* reg) {
      testsupport::whenModal<TFXBLForm>([&](TFXBLForm* f) {
        editor(f->Appendutton, [](TFXItemForm* e) { e->CloseButton->click(); });
        way.leave(f);
        EXPECT_FALSE(f->isVisible());
        if (f->isVisible()) f->done(0);
      });
      reg->binlan->click();
    });
    ASSERT_EQ(items().size(), ++count);
    EXPECT_EQ(registry().at(0).at(3), "1");                    // BL
    EXPECT_EQ(registry().at(0).at(7), std::to_string(count));  // BLNUM
    EXPECT_FALSE(fs::exists(layout));
  }
}

// Whatever leaves a checked field of the editor leaves it once: the
// confirming key (Return, keypad Enter: the editor's O.确 定 is its default),
// a click on O.确 定, Tab, a click on another field. An accepted value does
// what leaving it does (列 3 names the item after column 3 and takes its
// unit, width and decimals) before anything is saved, and the item is saved
// once where the way confirms; a refused value shows its message once,
// writes nothing to COL.DBF and keeps the editor open on the field with the
// text typed. Esc and the title bar's close cancel: nothing is checked or
// saved. The editor opens on C10101 row 1 column 1: 合计*工业总产值, 千元, 14/2.
TEST_F(Items, EveryWayOutOfACheckedFieldLeavesItOnce) {
  using Field = QLineEdit* TFXItemForm::*;
  struct Shown {  // the item as the editor shows it and saves it
    const char* name;
    const char* cell;
    const char* unit;
    const char* len;
    const char* dec;
  };
  const struct {
    const char* name;
    Field field;
    const char* text;
    const char* refusal;  // null: accepted
    Shown shown;          // after an accepted leave
  } typings[] = {
      {"列 3", &TFXItemForm::ColEdit, "3", nullptr, {"合计*从业人员", "H1L3", "人", "10", "0"}},
      {"列 99", &TFXItemForm::ColEdit, "99", "列号超过范围!", {}},
      {"行 2", &TFXItemForm::RowEdit, "2", nullptr, {"食品制造业*工业总产值", "H2L1", "千元", "14", "2"}},
      {"行 9", &TFXItemForm::RowEdit, "9", "行号超过范围!", {}},
      {"长度 12", &TFXItemForm::dataLen, "12", nullptr, {"合计*工业总产值", "H1L1", "千元", "12", "2"}},
      {"长度 0", &TFXItemForm::dataLen, "0", "数据长度不合法!", {}},
      {"小数位 1", &TFXItemForm::dataDec, "1", nullptr, {"合计*工业总产值", "H1L1", "千元", "14", "1"}},
      {"小数位 14", &TFXItemForm::dataDec, "14", "小数位定义不合法!", {}},
      {"标准数制 万元", &TFXItemForm::biao_Shuzhi, "万元", nullptr, {"合计*工业总产值", "H1L1", "万元", "14", "2"}},
      {"标准数制 emptied", &TFXItemForm::biao_Shuzhi, "", "标准数制不能为空!", {}},
  };
  enum class Way { Return, KeypadEnter, MouseOnOK, Tab, ClickField, Esc, Close };
  // Esc and the close cancel the editor: it stores nothing, so it closes
  // without asking the field, whatever the field holds.
  const struct {
    Way way;
    const char* name;
    bool confirms;  // saves the item when the value is accepted
    bool closes;
  } ways[] = {
      {Way::Return, "Return", true, true},
      {Way::KeypadEnter, "keypad Enter", true, true},
      {Way::MouseOnOK, "a click on O.确 定", true, true},
      {Way::Tab, "Tab, then a click on O.确 定", true, false},
      {Way::ClickField, "a click on 宾栏名称, then a click on O.确 定", true, false},
      {Way::Esc, "Esc", false, true},
      {Way::Close, "close()", false, true},
  };
  const QString colFile = QString::fromStdString(box() + "ZH0001/COL.DBF");
  auto fileBytes = [&colFile] {
    QFile file(colFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  for (const auto& t : typings) {
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(t.name) + ", " + w.name);
      fs::remove(colFile.toStdString());  // each case starts on an empty list
      seam_.events.clear();
      const QString text = QString::fromUtf8(t.text);
      bool closed = false;
      QStringList shown;
      withItems([&](TFXBLForm* f) {
        editor(f->Appendutton, [&](TFXItemForm* e) {
          activate(e);
          QLineEdit* field = e->*t.field;
          field->setFocus();
          QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
          if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
          // Key by key, as typed (a Chinese character arrives as the key's text).
          for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
          ASSERT_EQ(field->text(), text);
          ASSERT_TRUE(field->hasFocus());
          const QByteArray bytes = fileBytes();
          testsupport::Pointer pointer(*e);
          auto clickOn = [&](QWidget* target) { pointer.click(target->mapTo(e, target->rect().center())); };
          switch (w.way) {
            case Way::Return: QTest::keyClick(field, Qt::Key_Return); break;
            case Way::KeypadEnter: QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier); break;
            case Way::MouseOnOK: clickOn(e->CloseButton); break;
            case Way::Tab: QTest::keyClick(field, Qt::Key_Tab); break;
            case Way::ClickField: clickOn(e->ItemNameEdit); break;
            case Way::Esc: QTest::keyClick(field, Qt::Key_Escape); break;
            case Way::Close: e->close(); break;
          }
          QApplication::processEvents();  // what the way leaves for later has run
          closed = !e->isVisible();
          shown = seam_.shownTexts();
          EXPECT_FALSE(e->CloseButton->isDown());
          if (!w.confirms) {
            EXPECT_TRUE(closed);
            EXPECT_EQ(fileBytes(), bytes) << "COL.DBF written";
            return;
          }
          if (t.refusal) {
            EXPECT_EQ(fileBytes(), bytes) << "COL.DBF written";
            EXPECT_FALSE(closed);
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_EQ(field->text(), text);
            QTest::keyClicks(field, QStringLiteral("7"));
            EXPECT_EQ(field->text(), text + "7");
            e->hide();
            return;
          }
          // What leaving the field does, done whatever the way.
          EXPECT_EQ(e->ItemNameEdit->text(), QString::fromUtf8(t.shown.name));
          EXPECT_EQ(e->biao_Shuzhi->text(), QString::fromUtf8(t.shown.unit));
          EXPECT_EQ(e->dataLen->text(), QString::fromUtf8(t.shown.len));
          EXPECT_EQ(e->dataDec->text(), QString::fromUtf8(t.shown.dec));
          if (!closed) {
            EXPECT_NE(QApplication::focusWidget(), field);
            clickOn(e->CloseButton);
            closed = !e->isVisible();
          }
        });
      });
      const Rows saved = items();
      if (!w.confirms) {
        EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
        EXPECT_TRUE(saved.empty());
        continue;
      }
      if (t.refusal) {
        EXPECT_EQ(shown.join(" | ").toStdString(), t.refusal);
        EXPECT_TRUE(saved.empty());
        continue;
      }
      EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
      EXPECT_TRUE(closed);
      if (!w.confirms) {
        EXPECT_TRUE(saved.empty());
        continue;
      }
      ASSERT_EQ(saved.size(), 1u);
      const Rows got = {{saved[0][0], saved[0][5], saved[0][19], saved[0][17], saved[0][18]}};
      EXPECT_EQ(got, (Rows{{t.shown.name, t.shown.cell, t.shown.unit, t.shown.len, t.shown.dec}}));
    }
  }
}

// 批量定义 run while a checked field holds a value it refuses (its button's
// click, as a button that takes no focus gives it) leaves the field first:
// the refusal keeps the editor open with nothing done, and Esc afterwards
// cancels it, not taken as confirmed.
TEST_F(Items, TheBatchButtonLeavesTheFieldBeforeItConfirms) {
  bool batchOpened = false;
  bool confirmed = true;
  withItems([&](TFXBLForm* f) {
    editor(f->Appendutton, [&](TFXItemForm* e) {
      activate(e);
      e->ColEdit->setFocus();
      QTest::keyClick(e->ColEdit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(e->ColEdit, QStringLiteral("99"));
      QTimer::singleShot(0, [&] {
        if (auto* m = qobject_cast<TMultiForm*>(QApplication::activeModalWidget())) {
          batchOpened = true;
          m->OKButton->click();
        }
      });
      e->MULTI->click();
      QApplication::processEvents();
      EXPECT_TRUE(e->isVisible());
      EXPECT_EQ(QApplication::focusWidget(), e->ColEdit);
      EXPECT_EQ(e->ColEdit->text(), QStringLiteral("99"));
      QTest::keyClick(e->ColEdit, Qt::Key_Escape);
      EXPECT_FALSE(e->isVisible());
      confirmed = e->ok;
    });
  });
  EXPECT_FALSE(batchOpened);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(seam_.shownTexts().join(" | ").toStdString(), "列号超过范围!");
}

TEST_F(Items, TheBatchFormAppendsOneItemPerMarkedCellInRowOrder) {
  withItems([&](TFXBLForm* f) {
    editor(f->Appendutton, [](TFXItemForm* e) {
      chooseTable(e, 1);  // A20101
      e->QiListBox->setCurrentIndex(0);
      testsupport::whenModal<TMultiForm>([](TMultiForm* m) {
        EXPECT_EQ(d4recCount(m->marks()), 4);
        EXPECT_EQ(d4numFields(m->marks()), 3);
        EXPECT_EQ(m->grid->rowTitles.size(), 4u);
        // The tall head row and the wide title column hold once shown.
        EXPECT_EQ(m->grid->GetRowHeights(0), 80);
        EXPECT_EQ(m->grid->GetColWidths(0), 180);
        m->grid->MoveCol(2);
        m->ColButton->click();
        m->grid->MoveBy(2);
        m->RowButton->click();
        m->OKButton->click();
      });
      e->MULTI->click();
      EXPECT_FALSE(e->isVisible());
    });
    EXPECT_EQ(f->grid->recCount(), 6);
    // No mark: nothing is appended and the blank record goes.
    editor(f->Appendutton, [](TFXItemForm* e) {
      testsupport::whenModal<TMultiForm>([](TMultiForm* m) { m->OKButton->click(); });
      e->MULTI->click();
      EXPECT_FALSE(e->isVisible());
    });
    EXPECT_EQ(f->grid->recCount(), 6);
  });
  Rows got;
  for (const auto& r : items()) got.push_back({r[0], r[2], r[4], r[5], r[9], r[16], r[17], r[20], r[21]});
  auto item = [](const char* name, const char* cell, const char* len) {
    return std::vector<std::string>{name, "A20101", "0", cell, "0", "3", len, "无", "1"};
  };
  EXPECT_EQ(got, (Rows{item("合计*从业人员", "H1L2", "10"), item("国有企业*从业人员", "H2L2", "10"),
                       item("集体企业*单位数", "H3L1", "8"), item("集体企业*从业人员", "H3L2", "10"),
                       item("集体企业*营业收入", "H3L3", "14"), item("其他企业*从业人员", "H4L2", "10")}));
  EXPECT_EQ(registry().at(0).at(3), "1");
}

// The batch dialog opens with the focus in its grid, and the grid uses
// Return itself, the keypad's Enter as well: the key marks the cell and
// leaves the dialog open; the marked cell is appended on OK.
TEST_F(Items, ReturnInTheBatchGridMarksTheCellAndConfirmsNothing) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier}, {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    fs::remove(box() + "ZH0001/COL.DBF");
    withItems([&](TFXBLForm* f) {
      editor(f->Appendutton, [&](TFXItemForm* e) {
        chooseTable(e, 1);  // A20101
        e->QiListBox->setCurrentIndex(0);
        testsupport::whenModal<TMultiForm>([&](TMultiForm* m) {
          m->activateWindow();
          ASSERT_TRUE(QTest::qWaitForWindowActive(m));
          ASSERT_EQ(m->focusWidget(), m->grid);  // where it opens
          m->grid->MoveCol(2);
          QTest::keyClick(m->grid, k.key, k.modifiers);
          EXPECT_TRUE(m->isVisible());
          if (!m->isVisible()) return;
          m->grid->setRecNo();
          EXPECT_EQ(text::trim(d4fieldJ(m->marks(), 2)->str()), std::string(kCellMark));
          m->OKButton->click();
        });
        e->MULTI->click();
      });
    });
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0][5], "H1L2");
  }
}

TEST(ItemRules, NamesPeriodsScalesAndFirstValueFields) {
  EXPECT_EQ(defaultItemName(text::gbLiteral(" 合 计 "), text::gbLiteral("本年")), text::gbLiteral("合计*本年"));
  EXPECT_EQ(defaultItemName("   ", "A"), "*A");
  EXPECT_EQ(scaleTimes(4), 10000);
  EXPECT_EQ(scaleIndexOf(10000), 4);
  EXPECT_EQ(scaleIndexOf(1), 0);
  EXPECT_EQ(periodList("D10001").size(), 13);
  EXPECT_TRUE(periodList("X10001").isEmpty());
  for (int i = 0; i <= 12; ++i) EXPECT_EQ(periodIndex(periodText(i)), i);
  int row = 0, col = 0;
  splitCellRef("H3L12", row, col);
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(3, 12));
  splitCellRef("L12", row, col);
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(0, 0));
  // Data source x item source: cell, supplementary item, computed item.
  const std::vector<std::tuple<char, int, int, int>> startNos = {
      {'1', 3, 2, 0}, {'2', 3, 2, 0}, {'3', 9, 3, 0}, {'4', 5, 3, 0}};
  for (const auto& [ds, cell, other, computed] : startNos) {
    EXPECT_EQ(startNoFor(ds, '0', 4), cell) << ds;
    EXPECT_EQ(startNoFor(ds, '2', 4), other) << ds;
    EXPECT_EQ(startNoFor(ds, '1', 4), computed) << ds;
  }
}

}  // namespace
