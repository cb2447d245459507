// The base direct-report road through its hub: the store filled from the
// entered base data, browsed, its units' classification codes corrected in
// the list (grid and one-unit editor) and written back, aggregated and
// packed (the own units refreshed from the base data); the package received in a second installation, where it replaces
// the sending unit's rows only; the store moved back into base data.
#include "packages_fixture.h"

#include "app/direct_report/code_find_form.h"
#include "app/direct_report/direct_hubs.h"
#include "app/direct_report/direct_stores.h"
#include "app/direct_report/slist_edit_form.h"
#include "app/direct_report/slist_form.h"
#include "app/browse/view_windows.h"
#include "app/input/input_window.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/inplace_edit.h"
#include "exchange/lzhuf/lzh_code_file.h"
#include "exchange/package/package_reader.h"
#include "exchange/package/package_writer.h"
#include "exchange/receive/unpack_direct.h"
#include "platform/os/paths.h"
#include "../direct_report/code_lists_fixture.h"
#include "support/dbf_tables.h"
#include "support/grid_typing.h"

#include <QLabel>
#include <QTest>

namespace packagestest {
namespace {

using testsupport::whenModal;
constexpr const char* Other = "220000000";

// Answers the next period question with period P.
void periodP() {
  whenModal<TQiForm>([](TQiForm* f) {
    f->items.at(P - 1)->setChecked(true);
    f->LMDButton1->click();
  });
}

// Leaves the current cell to the right, as the operator's Tab does.
void leaveRight(TCBGrid* grid) {
  QWidget* ed = grid->InplaceEditor();
  QTest::keyClick(ed && ed->isVisible() ? ed : static_cast<QWidget*>(grid), Qt::Key_Right);
  QApplication::processEvents();
}

void correctUnits(zemb::TSDCForm* hub) {
  periodP();
  whenModal<TSlistForm>([](TSlistForm* list) {
    ASSERT_TRUE(list->grid);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("基层填报单位管理"));
    EXPECT_FALSE(list->DelButton->isEnabled());
    EXPECT_EQ(list->Panel3->text(), QStringLiteral("1/2  "));
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    list->grid->setFocus();
    QApplication::processEvents();
    // Unit 1, H: a code no code begins with opens the picker (after the
    // beep); one level down the operator takes 1302000.
    list->grid->MoveCol(4);
    QApplication::processEvents();
    bool picked = false;
    whenModal<TCodeFindForm>([&picked](TCodeFindForm* pick) {
      EXPECT_EQ(pick->windowTitle(), QStringLiteral("检索项代码查询"));
      EXPECT_EQ(pick->grid->recCount(), 1);  // 1300000 alone on the first level
      pick->NextRankClick();
      EXPECT_EQ(pick->grid->recCount(), 1);  // 1302000 under 13
      picked = true;
      pick->OKButton->click();
    });
    testsupport::typeIntoCurrentCell(list->grid, "99");
    leaveRight(list->grid);
    EXPECT_TRUE(picked);
    EXPECT_EQ(list->grid->Col(), 4);  // the cursor stayed
    leaveRight(list->grid);            // the chosen code passes
    EXPECT_EQ(list->grid->Col(), 5);
    // Unit 2, H: the first digits of a code pass.
    list->grid->MoveBy(1);
    list->grid->MoveCol(4);
    QApplication::processEvents();
    testsupport::typeIntoCurrentCell(list->grid, "13");
    leaveRight(list->grid);
    EXPECT_EQ(list->grid->Col(), 5);
    EXPECT_EQ(list->Panel3->text(), QStringLiteral("2/2  "));
    // Unit 2, Q in the one-unit editor.
    whenModal<TSLISTEditForm>([](TSLISTEditForm* ed) {
      EXPECT_FALSE(ed->unitCode->isEnabled());
      ASSERT_EQ(ed->inputs.size(), 2u);
      EXPECT_EQ(ed->unitCode->text(), QString::fromLatin1(U2));
      EXPECT_EQ(ed->inputs[1]->text(), QStringLiteral("西城"));
      EXPECT_EQ(ed->inputs[1]->pos(), QPoint(140, 40 + 2));
      ed->inputs[1]->setFocus();
      QApplication::processEvents();
      EXPECT_EQ(ed->inputs[1]->text(), QStringLiteral("110200"));  // the code itself while editing
      ed->inputs[1]->setText("110100");
      ed->CloseButton->click();
    });
    list->EditButton->click();
    list->CloseButton->click();
  });
  hub->changeCORP->click();
}

TEST(DirectRoad, BaseStoreFilledCorrectedAggregatedPackedReceivedAndMovedBack) {
  Shared shared;
  const std::string pak = shared.path("2002BASE.pak");
  {
    Totals low(lowerSpec());
    directtest::writeCodeLists();
    writeLayouts(low);
    low.choose(zemb::UnitKind::Base);
    low.enter("SDATA.DBF", U1, {{"1", "2", "3"}, {"3", "4", "7"}, {"5", "6", "11"}});
    low.enter("SDATA.DBF", U2, {{"10", "20", "30"}, {"30", "40", "70"}, {"50", "60", "110"}});
    setTabStat(T, P, statBaseChecked, 1);
    low.table(T);
    TCBGrid mainGrid;
    mainGrid.SetDataFile(low.tableList);
    const long tableRecord = d4recNo(low.tableList);
    zemb::TotalFilters filters;
    bool browsed = false;
    whenModal<zemb::TSDCForm>([&](zemb::TSDCForm* hub) {
      EXPECT_EQ(hub->windowTitle(), QStringLiteral("基层直报数据处理"));
      // The hub is as wide as its table list needs: every column in view.
      int columns = 0;
      for (int c = 0; c < hub->grid->ColCount(); ++c) columns += hub->grid->GetColWidths(c) + hub->grid->LineWidth();
      EXPECT_LE(columns, hub->grid->viewport()->width());
      periodP();
      hub->getBaseData->click();
      EXPECT_EQ(rows(low.file("SDC.DBF")).size(), 6u);

      periodP();
      whenModal<zemb::TInputWindow>([&browsed](zemb::TInputWindow* w) {
        browsed = w->grid && w->grid->recCount() == 3;  // one unit's rows
        w->CloseButton->click();
      });
      hub->viewSDC->click();

      correctUnits(hub);
      // Each unit's first row carries the corrected codes, the others keep theirs.
      const PeerTable store = peerRead(low.file("SDC.DBF"));
      ASSERT_EQ(store.records.size(), 6u);
      auto hq = [&](std::size_t r) { return store.records[r][3] + "/" + store.records[r][4]; };
      EXPECT_EQ(hq(0), "1302000/110100");
      EXPECT_EQ(hq(1), "1300000/110100");
      EXPECT_EQ(hq(2), "1300000/110100");
      EXPECT_EQ(hq(3), "13/110100");
      EXPECT_EQ(hq(4), "1302000/110200");
      EXPECT_EQ(hq(5), "1302000/110200");
      // The corrections of the own units reached the register too.
      const PeerTable reg = peerRead(makeYearPath("SLIST.DBF"));
      ASSERT_EQ(reg.records.size(), 2u);
      EXPECT_EQ(reg.records[0][3] + "/" + reg.records[0][4], "1302000/110100");
      EXPECT_EQ(reg.records[1][3] + "/" + reg.records[1][4], "13/110100");
      EXPECT_EQ(reg.records[1][2], "第二工厂");  // the full name stays

      // Without the own data refreshed and without filters; the totals are
      // shown.
      low.seam.answers = {false, false};
      periodP();
      whenModal<zemb::viewInput>([](zemb::viewInput* w) { w->CloseButton->click(); });
      hub->baseTotal->click();

      whenModal<package::TDataPackForm>([&](package::TDataPackForm* f) {
        f->inputPath->setText(QString::fromStdString(pak));
        f->PackButton->click();
      });
      whenModal<package::TViewPackForm>([](package::TViewPackForm* v) { v->OKButton->click(); });
      hub->reportBase->click();
      hub->CloseButton->click();
    });
    zemb::runSDCForm(&mainGrid, filters);
    EXPECT_TRUE(browsed);
    EXPECT_EQ(d4recNo(low.tableList), tableRecord);

    EXPECT_TRUE(getTabStat(T, P, statCompTotalled));  // the aggregation wrote the totals
    EXPECT_TRUE(os::fileExists(pak));

    // Back into base data: both units, and the store emptied.
    whenModal<zemb::TSDCForm>([&](zemb::TSDCForm* hub) {
      periodP();
      hub->TurnToBaseButton->click();
      hub->CloseButton->click();
    });
    zemb::runSDCForm(&mainGrid, filters);
    EXPECT_TRUE(rows(low.file("SDC.DBF")).empty());
    EXPECT_EQ(rowsOf(low.file("SDATA.DBF"), U2).size(), 3u);
    EXPECT_EQ(low.seam.count(SeamEvent::Information), 0) << low.seam.lastText().toStdString();
  }

  // The receiving store: 5 rows of the sender and 7 of another parent.
  Totals high(higherSpec());
  const std::string sdc = high.file("SDC.DBF");
  {
    const std::vector<testsupport::DbfField> fields = {{"PARENT", 'C', 9}, {"SA01", 'C', 9}, {"SA02", 'C', 30}, {"H", 'C', 7}, {"Q", 'C', 6},
              {"LN", 'N', 4}, {"A1", 'N', 12, 2}, {"A2", 'N', 12, 2}, {"A3", 'N', 12, 2}};
    std::vector<std::vector<std::string>> old;
    for (int i = 0; i < 12; ++i)
      old.push_back({i % 2 == 0 && i < 10 ? Lower : Other, "00000000" + std::to_string(i % 3 + 1), "x", "1300000",
                     "110100", std::to_string(i % 3 + 1), "7", "7", "14"});
    testsupport::writeDbf(sdc, fields, old);
  }
  receive::TUnpackBase form;
  ASSERT_EQ(form.Init(1), 1);
  EXPECT_EQ(form.inputPath->text(), QStringLiteral("A:\\2002BASE.pak"));
  form.inputPath->setText(QString::fromStdString(pak));
  ASSERT_EQ(form.ShowPackage(), 1);
  EXPECT_EQ(form.PackageL->text(), QStringLiteral("直报数据包"));
  EXPECT_TRUE(form.unitCode->isEnabled());
  EXPECT_FALSE(form.nameInput->isEnabled());
  form.UnpackButton->click();
  EXPECT_EQ(form.unpackDone, 1);
  EXPECT_EQ(high.seam.lastText(), QStringLiteral("解包成功!"));

  const Rows after = rows(sdc);
  ASSERT_EQ(after.size(), 13u);
  for (std::size_t r = 0; r < 7; ++r) EXPECT_EQ(after[r][0], Other) << r;
  for (std::size_t r = 7; r < 13; ++r) EXPECT_EQ(after[r][0], Lower) << r;
  // The package carries the store as refreshed from the base data and the
  // register: every row of the own units with the codes corrected in the
  // unit list, as the independent reader sees them.
  EXPECT_EQ(after[7][1], U1);
  EXPECT_EQ(after[10][1], U2);
  EXPECT_EQ(after[12][8], "110.00");
  const PeerTable received = peerRead(sdc);
  ASSERT_EQ(received.records.size(), 13u);
  for (std::size_t r = 7; r < 13; ++r)
    EXPECT_EQ(received.records[r][3] + "/" + received.records[r][4], r < 10 ? "1302000/110100" : "13/110100") << r;
}

}  // namespace
}  // namespace packagestest

namespace packagestest {
namespace {

TEST(DirectReceive, RefusesAStandardPackageAndReceivesAllOrNothing) {
  Shared shared;
  const std::string standard = shared.path("2002REP.pak");
  const std::string base = shared.path("2002BASE.pak");
  {
    LowerSite low;
    low.packTo(standard);
    low.packBaseDirectTo(base);
  }
  HigherSite high;
  high.choose(zemb::UnitKind::Base);
  EXPECT_EQ(receiveBase(standard), -1);
  EXPECT_EQ(high.seam.lastText(), QStringLiteral("不是直报数据包,不能接收数据!"));

  // A period without a store gets one, laid out from the register (without
  // the full name) and the unit data, with its twin.
  const std::string sdc = high.file("SDC.DBF");
  const std::string sdc1 = high.file("SDC1.DBF");
  ASSERT_FALSE(os::fileExists(sdc));
  EXPECT_EQ(receiveBase(base), 1);
  const PeerTable store = peerRead(sdc);
  EXPECT_EQ(store.fields, (std::vector<std::string>{"PARENT", "SA01", "SA02", "H", "Q", "LN", "A1", "A2", "A3"}));
  EXPECT_EQ(store.records.size(), 6u);
  EXPECT_EQ(peerRead(sdc1).records.size(), 2u);

  // A twin that cannot be read: neither store changes, and the operator is told.
  writeBytes(sdc1 + ".bak", readBytes(sdc1));
  writeBytes(sdc1, "not a table");
  const std::string before = readBytes(sdc);
  EXPECT_EQ(receiveBase(base), 0);
  EXPECT_EQ(readBytes(sdc), before);
  EXPECT_EQ(readBytes(sdc1), "not a table");
  EXPECT_TRUE(high.seam.lastText().endsWith(QStringLiteral("原有数据未改变!"))) << high.seam.lastText().toStdString();

  // A member that names another period file: the package is refused whole.
  writeBytes(sdc1, readBytes(sdc1 + ".bak"));
  const std::string image = shared.path("IMAGE"), forged = shared.path("FORGED.pak");
  ASSERT_EQ(lzhCodeFile(base, image, 'D'), 1);
  package::PackageReader reader;
  ASSERT_TRUE(reader.open(image));
  PackageWriter writer(shared.path("FORGED.img"));
  ASSERT_TRUE(writer.create());
  for (std::size_t i = 0; i < reader.entries().size(); ++i) {
    packEntry e = reader.entries()[i];
    const std::string member = shared.path("member" + std::to_string(i));
    ASSERT_TRUE(reader.extract(i, member));
    if (e.memberName == "SDC.DBF") e.memberName = "SDATA.DBF";
    ASSERT_EQ(writer.addMember(e, member, i > 0), PackageWriter::Added::added);
  }
  ASSERT_TRUE(writer.finish(reader.trailer()));
  ASSERT_EQ(lzhCodeFile(shared.path("FORGED.img"), forged, 'E'), 1);
  const std::string data = high.file("SDATA.DBF");
  const std::string dataBefore = readBytes(data);
  EXPECT_EQ(receiveBase(forged), 0);
  EXPECT_EQ(readBytes(data), dataBefore);
  EXPECT_EQ(high.seam.lastText(), QStringLiteral("数据包中的SDATA.DBF不是直报数据,原有数据未改变!"));
}

}  // namespace
}  // namespace packagestest
