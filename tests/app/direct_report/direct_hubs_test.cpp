// The comprehensive hub's buttons and emptying a store; the unit list's
// close check, its write-back by unit and its failure leaving the store.
#include "../browse/browse_fixture.h"
#include "code_lists_fixture.h"

#include "app/browse/view_windows.h"
#include "app/direct_report/direct_hubs.h"
#include "app/direct_report/direct_stores.h"
#include "app/direct_report/code_find_form.h"
#include "app/direct_report/slist_edit_form.h"
#include "app/direct_report/slist_form.h"
#include "data/dialogs/locate_form.h"
#include "data/grid/inplace_edit.h"
#include "platform/ui/keyboard_conventions.h"
#include "support/grid_typing.h"
#include "support/pointer.h"
#include "app/input/input_window.h"
#include "data/dialogs/period_choice.h"
#include "exchange/pack/data_pack_form.h"
#include "exchange/receive/unpack_direct.h"
#include "platform/os/paths.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

namespace {

using namespace browsetest;
using testsupport::SeamEvent;
using testsupport::whenModal;

void periodP() {
  whenModal<TQiForm>([](TQiForm* f) {
    f->items.at(P - 1)->setChecked(true);
    f->LMDButton1->click();
  });
}

// Runs the comprehensive hub over the table list; act drives it.
void compHub(Totals& t, std::function<void(zemb::TMSDCForm*)> act) {
  TCBGrid mainGrid;
  mainGrid.SetDataFile(t.tableList);
  whenModal<zemb::TMSDCForm>([act](zemb::TMSDCForm* hub) {
    act(hub);
    hub->CloseButton->click();
  });
  zemb::runMSDCForm(&mainGrid);
}

TEST(DirectHubs, ComprehensiveHubFillsBrowsesEmptiesReceivesAndPacks) {
  Totals t;
  writeLayouts(t);
  t.enterCompUnits("1");
  setTabStat(T, P, statCompChecked, 1);
  t.table(T);
  const long shown = d4recNo(t.tableList);
  const std::string mdc = t.file("MDC.DBF");
  bool browsed = false, receiving = false, packing = false;
  compHub(t, [&](zemb::TMSDCForm* hub) {
    EXPECT_EQ(hub->windowTitle(), QStringLiteral("综合直报数据处理"));
    EXPECT_EQ(hub->getBaseData->text(), QStringLiteral("&T.综合数据转入"));
    EXPECT_EQ(hub->reportBase->text(), QStringLiteral("&P.直报表上报"));

    // Emptying before there is a store: told, nothing asked.
    periodP();
    hub->clearSDC->click();
    EXPECT_EQ(t.seam.lastText(), QStringLiteral("综合直报数据不存在!"));

    periodP();
    hub->getBaseData->click();
    ASSERT_EQ(rows(mdc).size(), 6u);  // the base totals and the unit

    periodP();
    whenModal<zemb::TInputWindow>([&browsed](zemb::TInputWindow* w) {
      browsed = w->grid != nullptr;
      w->CloseButton->click();
    });
    hub->viewSDC->click();

    // "否" leaves the store as it was; "是" empties both files, which stay.
    const std::string before = bytesOf(mdc);
    t.seam.answers = {false};
    periodP();
    hub->clearSDC->click();
    EXPECT_EQ(t.seam.lastText(), QStringLiteral("真的要清空综合直报数据吗?"));
    EXPECT_EQ(bytesOf(mdc), before);
    periodP();
    hub->clearSDC->click();
    EXPECT_TRUE(rows(mdc).empty());
    EXPECT_TRUE(rows(t.file("MDC1.DBF")).empty());

    whenModal<receive::TUnpackComp>([&receiving](receive::TUnpackComp* w) {
      receiving = w->inputPath->text() == QStringLiteral("A:\\2002COMP.pak");
      w->CloseButton->click();
    });
    hub->getBase->click();
    whenModal<package::TDataPackForm>([&packing](package::TDataPackForm* w) {
      packing = true;
      w->close();
    });
    hub->reportBase->click();

    // Another table picked in the hub.
    hub->grid->MoveBy(1);
    hub->grid->setRecNo();
  });
  EXPECT_TRUE(browsed);
  EXPECT_TRUE(receiving);
  EXPECT_TRUE(packing);
  EXPECT_EQ(d4recNo(t.tableList), shown);
}

TEST(DirectHubs, EmptyingAStoreThatCannotBeWrittenLeavesItAsItWas) {
  Totals t;
  t.choose(zemb::UnitKind::Base);
  setTabStat(T, P, statBaseChecked, 1);
  ASSERT_EQ(zemb::fillSDC(T, P), 1);
  const std::string sdc1 = t.file("SDC1.DBF");
  const std::string before = bytesOf(t.file("SDC.DBF"));
  std::filesystem::permissions(sdc1, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  t.table(T);
  periodP();
  zemb::clearSDCData();
  EXPECT_EQ(bytesOf(t.file("SDC.DBF")), before);
  EXPECT_EQ(rows(sdc1).size(), 2u);
  EXPECT_TRUE(t.seam.lastText().startsWith(QStringLiteral("文件"))) << t.seam.lastText().toStdString();
}

// The unit list of the store, built and opened as runSlist does.
struct List {
  TSlistForm form{P};
  explicit List(Totals& t) {
    directtest::writeCodeLists();
    t.table(T);
    EXPECT_EQ(form.buildList(), 1);
    EXPECT_EQ(form.openList(), 1);
  }
};

void setField(Data4* d, long rec, const char* field, const std::string& value) {
  d4go(d, rec);
  d4field(d, field)->assign(value);
  d4flush(d);
}

TEST(DirectHubs, UnitListAsksOnClosingWithABlankCode) {
  Totals t;
  t.choose(zemb::UnitKind::Base);
  setTabStat(T, P, statBaseChecked, 1);
  ASSERT_EQ(zemb::fillSDC(T, P), 1);
  List l(t);
  setField(l.form.grid->dataFile, 2, "Q", "");
  l.form.grid->Adjust();
  whenModal<TSlistForm>([&t](TSlistForm* f) {
    t.seam.answers = {false};
    f->CloseButton->click();
    EXPECT_TRUE(f->isVisible());  // "否" keeps it open
    f->CloseButton->click();      // "是" closes
  });
  l.form.exec();
  EXPECT_EQ(t.seam.count(SeamEvent::Question), 2);
  EXPECT_EQ(t.seam.lastText(), QStringLiteral("有没有录入的字段,还要退出吗?"));
  EXPECT_FALSE(l.form.isVisible());
}

// Esc with a code typed into a cell leaves the unit list as its close
// button does; a code that is not in the code list is not written: leaving
// the cell offers the code list first, and the code chosen is what the list
// keeps.
TEST(DirectHubs, UnitListEscFromATypedCodeKeepsOnlyAKnownCode) {
  Totals t;
  t.choose(zemb::UnitKind::Base);
  setTabStat(T, P, statBaseChecked, 1);
  ASSERT_EQ(zemb::fillSDC(T, P), 1);
  List l(t);
  Data4* list = l.form.grid->dataFile;
  const int column = d4fieldNumber(list, "Q");
  ASSERT_GT(column, 0);
  int picked = 0;
  std::vector<bool> closedAfter;
  whenModal<TSlistForm>([&](TSlistForm* f) {
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    f->grid->setFocus();
    f->grid->SetCurCol(column);
    QApplication::processEvents();
    // The second code is typed where the picker left the keyboard.
    for (const QString& code : {QStringLiteral("999999"), QStringLiteral("110200")}) {
      EXPECT_TRUE(QTest::qWaitForWindowActive(f));
      TInplaceEdit* ed = testsupport::typeIntoCurrentCell(f->grid, code);
      EXPECT_TRUE(ed && ed->hasFocus());
      if (!ed) break;
      // Only the unknown code opens the picker: no wait is left behind.
      if (code == QStringLiteral("999999")) {
        whenModal<TCodeFindForm>([&picked](TCodeFindForm* picker) {
          ++picked;
          picker->reject();
        });
      }
      QTest::keyClick(ed, Qt::Key_Escape);
      closedAfter.push_back(!f->isVisible());
      if (!f->isVisible()) break;
    }
    if (f->isVisible()) f->hide();
  });
  l.form.exec();
  EXPECT_EQ(closedAfter, (std::vector<bool>{false, true}));
  EXPECT_EQ(picked, 1);
  d4go(list, 1);
  EXPECT_EQ(text::trim(d4field(list, "Q")->str()), "110200");
}

// A code that is not in the code list, typed into a cell of the unit list,
// is never written however the cell is left (a button, Tab, Down, a click on
// the next unit's cell, F4 after a find, Esc, the close): leaving it offers
// the code list once, and the window stays on the cell (the picker's Cancel
// leaves it empty); the click or key that would have left it does nothing,
// and no button stays drawn pressed. A known code is written once, and the
// way goes on.
TEST(DirectHubs, UnitListEveryWayOutOfACodeCellOffersTheListOnce) {
  const struct {
    const char* name;
    bool closes;
    std::function<void(TSlistForm*, TInplaceEdit*)> leave;
    // Done before the code is typed; may be empty.
    std::function<void(TSlistForm*)> prepare = nullptr;
  } ways[] = {
      {"X.关闭 by the mouse", true,
       [](TSlistForm* f, TInplaceEdit*) {
         testsupport::Pointer(*f).click(f->CloseButton->mapTo(f, f->CloseButton->rect().center()));
       }},
      {"X.关闭 by its mnemonic", true,
       [](TSlistForm*, TInplaceEdit* ed) {
         QTest::keyClick(ed, Qt::Key_X, Qt::AltModifier);
         QTest::qWait(250);
       }},
      {"E.编辑 by the mouse", false,
       [](TSlistForm* f, TInplaceEdit*) {
         testsupport::Pointer(*f).click(f->EditButton->mapTo(f, f->EditButton->rect().center()));
       }},
      {"Tab", false, [](TSlistForm*, TInplaceEdit* ed) { QTest::keyClick(ed, Qt::Key_Tab); }},
      {"Down", false, [](TSlistForm*, TInplaceEdit* ed) { QTest::keyClick(ed, Qt::Key_Down); }},
      {"a click on the next unit's cell", false,
       [](TSlistForm* f, TInplaceEdit*) {
         const QRect next = f->grid->CellScreenRect(f->grid->Col(), f->grid->Row() + 1);
         testsupport::Pointer(*f).click(f->grid->viewport()->mapTo(f, next.center()));
       }},
      // S.定位 finds the first unit whose code holds 0000000 (the first);
      // F4 then finds the next.
      {"F4 after a find", false, [](TSlistForm*, TInplaceEdit* ed) { QTest::keyClick(ed, Qt::Key_F4); },
       [](TSlistForm* f) {
         whenModal<TLocateForm>([](TLocateForm* find) {
           find->setItemIndex(0);
           find->codeInput->setText(QStringLiteral("0000000"));
           find->OKButton->click();
         });
         f->LocateButton->click();
         EXPECT_EQ(f->grid->recordPos, 1);
         f->activateWindow();
         EXPECT_TRUE(QTest::qWaitForWindowActive(f));
       }},
      {"Esc", true, [](TSlistForm*, TInplaceEdit* ed) { QTest::keyClick(ed, Qt::Key_Escape); }},
      {"the title bar's close", true, [](TSlistForm* f, TInplaceEdit*) { f->close(); }},
  };
  for (const auto& way : ways) {
    for (const bool known : {false, true}) {
      SCOPED_TRACE(std::string(way.name) + (known ? ", a known code" : ", a code not in the list"));
      Totals t;
      t.choose(zemb::UnitKind::Base);
      setTabStat(T, P, statBaseChecked, 1);
      ASSERT_EQ(zemb::fillSDC(T, P), 1);
      List l(t);
      Data4* list = l.form.grid->dataFile;
      const int column = d4fieldNumber(list, "Q");
      ASSERT_GT(column, 0);
      d4go(list, 2);
      const std::string nextBefore = text::trim(d4field(list, "Q")->str());
      d4go(list, 1);
      const std::string before = text::trim(d4field(list, "Q")->str());
      int picked = 0;
      bool keptOpen = false, onCell = false, pressed = true;
      // E.编辑 opens the one-unit editor when the cell is left.
      if (known && std::string(way.name).rfind("E.", 0) == 0)
        whenModal<TSLISTEditForm>([](TSLISTEditForm* e) { e->SpeedButton1->click(); });
      whenModal<TSlistForm>([&](TSlistForm* f) {
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        if (way.prepare) way.prepare(f);
        f->grid->setFocus();
        f->grid->SetCurCol(column);
        QApplication::processEvents();
        TInplaceEdit* ed = testsupport::typeIntoCurrentCell(f->grid, known ? QStringLiteral("110200")
                                                                          : QStringLiteral("999999"));
        if (!ed || !ed->hasFocus()) {
          ADD_FAILURE() << "the cell's editor has not the focus";
          f->hide();
          return;
        }
        if (!known) {
          whenModal<TCodeFindForm>([&picked](TCodeFindForm* picker) {
            ++picked;
            picker->CancelButton->click();
          });
        }
        way.leave(f, ed);
        keptOpen = f->isVisible();
        pressed = f->CloseButton->isDown() || f->EditButton->isDown();
        // The window's focus (the picker gone, the window manager makes the
        // window active again).
        onCell = ed->isVisible() && f->focusWidget() == ed && f->grid->Col() == column && f->grid->recordPos == 1;
        if (f->isVisible()) f->hide();
      });
      l.form.exec();
      EXPECT_FALSE(pressed);
      d4go(list, 1);
      if (known) {
        EXPECT_EQ(picked, 0);
        EXPECT_EQ(keptOpen, !way.closes);
        EXPECT_EQ(text::trim(d4field(list, "Q")->str()), "110200");
      } else {
        EXPECT_EQ(picked, 1);
        EXPECT_TRUE(keptOpen);
        EXPECT_TRUE(onCell);
        EXPECT_EQ(text::trim(d4field(list, "Q")->str()), before);
      }
      d4go(list, 2);
      EXPECT_EQ(text::trim(d4field(list, "Q")->str()), nextBefore) << "the next unit's code";
    }
  }
}

// The one-unit editor leaves its code box the same way whatever confirms or
// leaves it: Return and keypad Enter (X.确 定 is the default), a click on
// X.确 定 or on another unit's button, their mnemonics, Tab. A code that is
// not a full code of the list opens the picker once; after its Cancel the
// editor stays open with the focus in the box and nothing is saved. A full
// code is saved once.
TEST(DirectHubs, UnitEditorLeavesItsCodeBoxAlikeByReturnAndByTheMouse) {
  ui::installKeyboardConventions();
  // confirms: the way saves and closes the editor; saves: it saves the unit.
  const struct {
    const char* name;
    bool confirms, saves;
    std::function<void(TSLISTEditForm*, QLineEdit*)> leave;
  } ways[] = {
      {"Return", true, true, [](TSLISTEditForm*, QLineEdit* box) { QTest::keyClick(box, Qt::Key_Return); }},
      {"keypad Enter", true, true,
       [](TSLISTEditForm*, QLineEdit* box) { QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier); }},
      {"X.确 定 by the mouse", true, true,
       [](TSLISTEditForm* e, QLineEdit*) {
         testsupport::Pointer(*e).click(e->CloseButton->mapTo(e, e->CloseButton->rect().center()));
       }},
      {"X.确 定 by its mnemonic", true, true,
       [](TSLISTEditForm*, QLineEdit* box) {
         QTest::keyClick(box, Qt::Key_X, Qt::AltModifier);
         QTest::qWait(250);
       }},
      {"N.下一单位 by the mouse", false, true,
       [](TSLISTEditForm* e, QLineEdit*) {
         testsupport::Pointer(*e).click(e->NextButton->mapTo(e, e->NextButton->rect().center()));
       }},
      {"Tab", false, false, [](TSLISTEditForm*, QLineEdit* box) { QTest::keyClick(box, Qt::Key_Tab); }},
  };
  for (const auto& way : ways) {
    for (const bool known : {false, true}) {
      SCOPED_TRACE(std::string(way.name) + (known ? ", a full code" : ", a code not in the list"));
      Totals t;
      t.choose(zemb::UnitKind::Base);
      setTabStat(T, P, statBaseChecked, 1);
      ASSERT_EQ(zemb::fillSDC(T, P), 1);
      List l(t);
      Data4* list = l.form.grid->dataFile;
      d4go(list, 1);
      const std::string before = text::trim(d4field(list, "H")->str());
      ASSERT_FALSE(before.empty());
      int picked = 0;
      bool keptOpen = false, inBox = false, pressed = true;
      whenModal<TSlistForm>([&](TSlistForm* f) {
        whenModal<TSLISTEditForm>([&](TSLISTEditForm* e) {
          EXPECT_TRUE(QTest::qWaitFor([e] {
            e->activateWindow();
            return e->isActiveWindow();
          }));
          ASSERT_FALSE(e->inputs.empty());
          QLineEdit* box = e->inputs[0];  // 行业 (H)
          box->setFocus();
          box->selectAll();
          QTest::keyClicks(box, known ? QStringLiteral("1302001") : QStringLiteral("9999"));
          // (A known code opens no picker: none is waited for.)
          if (!known) {
            whenModal<TCodeFindForm>([&picked](TCodeFindForm* picker) {
              ++picked;
              picker->CancelButton->click();
            });
          }
          way.leave(e, box);
          keptOpen = e->isVisible();
          inBox = e->focusWidget() == box;
          pressed = e->CloseButton->isDown() || e->NextButton->isDown();
          if (e->isVisible()) e->SpeedButton1->click();
        });
        f->EditButton->click();
        f->hide();
      });
      l.form.exec();
      EXPECT_FALSE(pressed);
      d4go(list, 1);
      if (known) {
        EXPECT_EQ(picked, 0);
        EXPECT_EQ(keptOpen, !way.confirms);
        EXPECT_EQ(text::trim(d4field(list, "H")->str()), way.saves ? "1302001" : before);
      } else {
        EXPECT_EQ(picked, 1);
        EXPECT_TRUE(keptOpen);
        EXPECT_TRUE(inBox);
        EXPECT_EQ(text::trim(d4field(list, "H")->str()), before);
      }
    }
  }
}

// The unit list shows every cell whole and its columns fit the window: the
// code columns show the codes' texts, the full name holds the short name.
TEST(DirectHubs, UnitListColumnsShowTheirContent) {
  Totals t;
  t.choose(zemb::UnitKind::Base);
  setTabStat(T, P, statBaseChecked, 1);
  ASSERT_EQ(zemb::fillSDC(T, P), 1);
  auto gb = [](const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); };
  testsupport::writeDbf(makeYearPath("ICODE.DBF"), {{"IB01", 'C', 3}, {"IB02", 'C', 9}, {"IB03", 'C', 40}},
                        std::vector<std::vector<std::string>>{{"H", "1300000", gb("食品制造业和饮料制造业")},
                                                              {"H", "1302000", gb("饮料制造业")},
                                                              {"Q", "110100", gb("示范市东城区")},
                                                              {"Q", "110200", gb("示范市西城区")}});
  t.table(T);
  TSlistForm form{P};
  ASSERT_EQ(form.buildList(), 1);
  ASSERT_EQ(form.openList(), 1);
  form.show();
  TCBGrid* grid = form.grid;
  const QFontMetrics metrics(grid->font());
  ASSERT_EQ(grid->ColCount(), 6);  // the row marks, code, short and full name, 行业, 地区
  int total = 0;
  for (int c = 0; c < grid->ColCount(); ++c) total += grid->GetColWidths(c) + grid->LineWidth();
  EXPECT_LE(total, grid->viewport()->width());
  for (int k = 0; k < grid->recCount(); ++k)
    for (int c = 1; c < grid->ColCount(); ++c) {
      const QString shown = text::decode(grid->cellText(k, c).value_or(std::string()));
      EXPECT_FALSE(c >= 4 && shown.isEmpty()) << c;
      EXPECT_LT(metrics.horizontalAdvance(shown), grid->GetColWidths(c)) << shown.toStdString();
    }
}

TEST(DirectHubs, WriteBackPairsUnitsByCodeAndLeavesTheStoreWhenItCannotBeWritten) {
  Totals t;
  const std::string sdc = t.file("SDC.DBF");
  // Unit 1 lacks its third row: it may not shift unit 2's codes.
  testsupport::writeDbf(sdc,
                        {{"PARENT", 'C', 9}, {"SA01", 'C', 9}, {"SA02", 'C', 30}, {"H", 'C', 7}, {"Q", 'C', 6},
                         {"LN", 'N', 4}, {"A1", 'N', 12, 2}},
                        std::vector<std::vector<std::string>>{{"110000000", U1, "a", "1300000", "110100", "1", "1"},
                                                              {"110000000", U1, "a", "1300000", "110100", "2", "2"},
                                                              {"110000000", U2, "b", "1302000", "110200", "1", "3"},
                                                              {"110000000", U2, "b", "1302000", "110200", "2", "4"},
                                                              {"110000000", U2, "b", "1302000", "110200", "3", "5"}});
  {
    List l(t);
    Data4* list = l.form.grid->dataFile;
    ASSERT_EQ(d4recCount(list), 2);
    setField(list, 2, "H", "1302001");
    std::filesystem::permissions(sdc, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    const std::string before = bytesOf(sdc);
    EXPECT_FALSE(l.form.writeBack());
    EXPECT_EQ(bytesOf(sdc), before);
    EXPECT_EQ(t.seam.lastText(), QStringLiteral("直报单位属性不能回写,原有数据未改变!"));
    std::filesystem::permissions(sdc, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_TRUE(l.form.writeBack());
  }
  std::vector<std::string> h;
  for (const auto& r : testsupport::peerRead(sdc).records) h.push_back(r[1] + ":" + r[3]);
  EXPECT_EQ(h, (std::vector<std::string>{std::string(U1) + ":1300000", std::string(U1) + ":1300000",
                                         std::string(U2) + ":1302001", std::string(U2) + ":1302000",
                                         std::string(U2) + ":1302000"}));
}

// Unit names an installation on a GBK code page wrote (宝镕钢厂: 镕 is no
// GB2312 character, its bytes E9 46; 喆 86 B4 starts below 160) go back into
// the store as the bytes they were when the one-unit editor is confirmed:
// its name boxes show them and are not typed into.
TEST(DirectHubs, UnitEditorConfirmedKeepsNamesWrittenOnAGbkCodePage) {
  Totals t;
  const std::string sdc = t.file("SDC.DBF");
  const std::string baoRong = "\xB1\xA6\xE9\x46\xB8\xD6\xB3\xA7", zhe = "\x86\xB4" "ab";
  std::vector<std::vector<std::string>> rows;
  for (int ln = 1; ln <= 3; ++ln) rows.push_back({"110000000", U1, baoRong, "1300000", "110100", std::to_string(ln), "1"});
  for (int ln = 1; ln <= 3; ++ln) rows.push_back({"110000000", U2, zhe, "1302000", "110200", std::to_string(ln), "2"});
  testsupport::writeDbf(sdc,
                        {{"PARENT", 'C', 9}, {"SA01", 'C', 9}, {"SA02", 'C', 30}, {"H", 'C', 7}, {"Q", 'C', 6},
                         {"LN", 'N', 4}, {"A1", 'N', 12, 2}},
                        rows);
  auto names = [&sdc] {
    std::vector<std::string> out;
    for (const auto& r : testsupport::readDbf(sdc)) out.push_back(r.values[2]);
    return out;
  };
  const std::vector<std::string> before = names();
  ASSERT_EQ(before[0].substr(0, 8), baoRong);
  {
    List l(t);
    bool shown = false;
    whenModal<TSLISTEditForm>([&shown](TSLISTEditForm* e) {
      shown = true;
      EXPECT_EQ(e->unitSNAME->text(), QString::fromUtf8("宝镕钢厂"));
      EXPECT_FALSE(e->unitSNAME->isEnabled());
      e->NextButton->click();  // the first unit saved on the way
      EXPECT_EQ(e->unitSNAME->text(), QString::fromUtf8("喆ab"));
      e->CloseButton->click();
    });
    l.form.EditButton->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(l.form.writeBack());
  }
  EXPECT_EQ(names(), before);
  EXPECT_TRUE(t.seam.shownTexts().isEmpty()) << t.seam.lastText().toStdString();
}

}  // namespace

namespace {

TEST(DirectHubs, CodeListsFindCodesWhateverTheLetterFieldsWidth) {
  for (const bool wide : {false, true}) {
    Totals t;
    if (wide) directtest::writeCodeLists();  // letter and two blanks; else the letter alone
    const std::string code = wide ? "1302000" : "0000000";
    CodeLists lists;
    ASSERT_TRUE(lists.open());
    EXPECT_TRUE(lists.hasCodeBeginning('H', code.substr(0, 2))) << wide;
    EXPECT_TRUE(lists.hasCodeBeginning('H', ""));
    EXPECT_FALSE(lists.hasCodeBeginning('H', "99"));
    EXPECT_FALSE(lists.hasCodeBeginning('Q', code));
    EXPECT_EQ(lists.textOf('H', code), wide ? gb("制造业") : gb("行业"));
    EXPECT_EQ(lists.textOf('H', code.substr(0, 2)), "");
  }
}

}  // namespace
