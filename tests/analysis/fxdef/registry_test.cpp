// The analysis-table registry: creating, renumbering, renaming and deleting
// tables through the registry form and its registration dialog, over a work
// tree made by the analysis initialisation; the registry file and the
// table directories afterwards.
#include "analysis/fxdef/fx_registry.h"
#include "analysis/fxdef/fxnew_form.h"
#include "analysis/fxdef/fxreg_form.h"
#include "data/grid/cb_grid.h"
#include "data/system/process_values.h"
#include "platform/text/gb2312.h"
#include "support/fx_work_tree.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <fstream>

namespace {

using namespace quelvora;
using namespace fxtest;

using Rows = std::vector<std::vector<std::string>>;

class Registry : public WorkTree {
 protected:
  // The registry form in analysis mode, which ends with it.
  void withRegistry(const std::function<void(TFXRegForm*)>& act) {
    // The registry form must be in analysis mode while act runs, and must have left it once the
    // form is done.
    WorkTree::withRegistry([&](TFXRegForm* f) {
      EXPECT_EQ(AnalysisMode, 1);
      act(f);
    });
    EXPECT_EQ(AnalysisMode, 0);
  }
  // Fills the registration dialog opened by the button and confirms; a
  // dialog that stays open is cancelled.
  static void registration(QPushButton* button, int source, int serial, const QString& name) {
    // The handler is armed before the button is clicked, because the click is what opens the
    // dialog.
    testsupport::whenModal<TFxNewForm>([=](TFxNewForm* d) {
      d->setDsIndex(source);
      d->serialNo->setValue(serial);
      d->reportName->setText(name);
      d->OkButton->click();
      // A refused registration leaves the dialog open, and cancelling it lets the button's click
      // return.
      if (d->isVisible()) d->CancelButton->click();
    });
    button->click();
  }
  // Two tables: ZH0001 甲表 with its items complete and a column file, and JC0002 乙表.
  void twoTables() {
    // ZH0001 has BL "1" and BLNUM "3", and JC0002 has BLNUM "0"; these are the values summary()
    // reads back unchanged when a case must leave them alone.
    writeRegistry(Rows{{"ZH0001", text::gbLiteral("甲表"), "2", "1", "", "1", "", "3", "", "20", "1", "1"},
                       {"JC0002", text::gbLiteral("乙表"), "1", "", "", "", "", "0", "", "", "", ""}});
    std::ofstream(box() + "ZH0001/COL.DBF") << "x";
  }
  // TABNO, TABNAME, DSOURCE, BL, BLNUM of every record.
  Rows summary() const {
    Rows out;
    // Columns 0, 1, 2, 3 and 7 of each registry record are TABNO, TABNAME, DSOURCE, BL and BLNUM.
    for (const auto& r : registry()) out.push_back({r[0], r[1], r[2], r[3], r[7]});
    return out;
  }
};

TEST(TableNumbers, PrefixOfTheSourceAndFourDigits) {
  // Source index 2 gives the prefix ZB, and serials of more than four digits keep only their first
  // four, so 12345 becomes ZH1234; a path or a lower-case number is no table number.
  EXPECT_EQ(makeTabNo(2, 7), "ZB0007");
  EXPECT_EQ(makeTabNo(1, 12345), "ZH1234");
  EXPECT_EQ(makeTabNo(0, 0), "JC0000");
  EXPECT_EQ(makeTabNo(3, 42), "CZ0042");
  EXPECT_FALSE(isTabNoName("../x1"));
  EXPECT_FALSE(isTabNoName("zh0001"));
}

TEST_F(Registry, ANewRegistryIsCreatedWithItsFieldsAndATableGetsItsDirectory) {
  withRegistry([&](TFXRegForm* f) {
    registration(f->addReport, 2, 7, QStringLiteral("直报分析"));
    EXPECT_EQ(f->grid->recCount(), 1);
  });
  const auto peer = testsupport::peerRead(box() + "FXREG.DBF");
  EXPECT_EQ(peer.fields, (std::vector<std::string>{"TABNO", "TABNAME", "DSOURCE", "BL", "JL", "GETDATA", "GETDATE",
                                                   "BLNUM", "JLNUM", "PAGEROW", "SORTMODE", "HAVETOTAL"}));
  ASSERT_EQ(peer.records.size(), 1u);
  // Source index 2 stores DSOURCE "3", one above the index, and makes a ZB number.
  EXPECT_EQ(peer.records[0][0], "ZB0007");
  EXPECT_EQ(peer.records[0][1], "直报分析");
  EXPECT_EQ(peer.records[0][2], "3");
  EXPECT_EQ(tableDirs(), (std::vector<std::string>{"ZB0007"}));
}

struct RegistryCase {
  const char* name;
  std::function<void(TFXRegForm*)> act;
  // The answers are queued into the seam, and each question the form asks takes the next one.
  std::deque<bool> answers;
  Rows rows;
  std::vector<std::string> dirs;
  QStringList shown;
};

TEST_F(Registry, RegistrationChangesAndDeletionsKeepRegistryAndDirectoriesInStep) {
  const std::string a = "甲表", b = "乙表";
  const Rows both = {{"ZH0001", a, "2", "1", "3"}, {"JC0002", b, "1", "", "0"}};
  auto second = [](TFXRegForm* f) {
    f->grid->MoveBy(1);
  };
  // Index 1 means DSOURCE "2" with ZH, and index 0 means "1" with JC, so source 0 with serial 2
  // collides with JC0002; a renumbering the user confirms moves ZH0001 to JC0001 with its BL and
  // BLNUM emptied and its directory replaced.
  const std::vector<RegistryCase> cases = {
      {"new table", [](TFXRegForm* f) { registration(f->addReport, 1, 3, QStringLiteral("丙表")); }, {},
       {both[0], both[1], {"ZH0003", "丙表", "2", "", ""}}, {"JC0002", "ZH0001", "ZH0003"}, {}},
      {"new table cancelled", [](TFXRegForm* f) {
         testsupport::whenModal<TFxNewForm>([](TFxNewForm* d) { d->CancelButton->click(); });
         f->addReport->click();
       }, {}, both, {"JC0002", "ZH0001"}, {}},
      {"duplicate number", [](TFXRegForm* f) { registration(f->addReport, 0, 2, QStringLiteral("丙表")); }, {},
       both, {"JC0002", "ZH0001"}, {"不能有重复的表号存在!"}},
      {"empty name", [](TFXRegForm* f) { registration(f->addReport, 1, 5, QString()); }, {}, both,
       {"JC0002", "ZH0001"}, {"报表名称不能为空!"}},
      {"rename keeps number, fields and directory",
       [](TFXRegForm* f) { registration(f->changeReport, 1, 1, QStringLiteral("甲表改")); }, {},
       {{"ZH0001", "甲表改", "2", "1", "3"}, both[1]}, {"JC0002", "ZH0001"}, {}},
      {"renumber, continue",
       [](TFXRegForm* f) { registration(f->changeReport, 0, 1, QStringLiteral("甲表")); }, {true},
       {{"JC0001", a, "1", "", ""}, both[1]}, {"JC0001", "JC0002"},
       {"表号或数据源已改变,将删除原表号的所有内容,继续吗?"}},
      {"renumber, stop", [](TFXRegForm* f) { registration(f->changeReport, 1, 9, QStringLiteral("甲表")); },
       {false}, both, {"JC0002", "ZH0001"}, {"表号或数据源已改变,将删除原表号的所有内容,继续吗?"}},
      {"delete the second", [=](TFXRegForm* f) {
         second(f);
         f->delReport->click();
       }, {true}, {both[0]}, {"ZH0001"}, {"真的要删除第2号分析表吗?"}},
      {"delete answered no", [](TFXRegForm* f) { f->delReport->click(); }, {false}, both, {"JC0002", "ZH0001"},
       {"真的要删除第1号分析表吗?"}},
  };
  for (const RegistryCase& c : cases) {
    SCOPED_TRACE(c.name);
    twoTables();
    for (const auto& d : tableDirs())
      if (d != "ZH0001" && d != "JC0002") fs::remove_all(box() + d);
    seam_.events.clear();
    seam_.answers = c.answers;
    withRegistry(c.act);
    Rows expected;
    for (const auto& r : c.rows) expected.push_back(r);
    EXPECT_EQ(summary(), expected);
    EXPECT_EQ(tableDirs(), c.dirs);
    EXPECT_EQ(seam_.shownTexts(), c.shown);
  }
}

TEST_F(Registry, ARenumberingThatCannotMakeTheNewDirectoryLeavesEverythingAsItWas) {
  twoTables();
  // A plain file where JC0001's directory would go makes the confirmed renumbering fail; the
  // second text shown is that failure, and ZH0001 keeps its files.
  std::ofstream(box() + "JC0001") << "a file where the directory would go";
  seam_.answers = {true};
  withRegistry([](TFXRegForm* f) { registration(f->changeReport, 0, 1, QStringLiteral("甲表")); });
  EXPECT_EQ(summary(), (Rows{{"ZH0001", "甲表", "2", "1", "3"}, {"JC0002", "乙表", "1", "", "0"}}));
  EXPECT_TRUE(fs::exists(box() + "ZH0001/COL.DBF"));
  ASSERT_GE(seam_.shownTexts().size(), 2);
  EXPECT_TRUE(seam_.shownTexts()[1].startsWith(QStringLiteral("不能建立目录:")));
}

TEST_F(Registry, ANumberThatIsNoTableNumberNamesNoDirectory) {
  // The number ../../ is no table number, so deleting its record must touch no file outside the
  // box; the sibling box's SLIST.DBF stays.
  writeRegistry(Rows{{"../../", "x", "2", "", "", "", "", "", "", "", "", ""}});
  const std::string outside = box() + "../../";
  withRegistry([&](TFXRegForm* f) {
    f->binlan->click();
    f->firstLan->click();
    seam_.answers = {true};
    f->delReport->click();
    EXPECT_EQ(f->grid->recCount(), 0);
  });
  EXPECT_FALSE(fs::exists(outside + "COL.DBF"));
  EXPECT_FALSE(fs::exists(outside + "ROW.DBF"));
  EXPECT_TRUE(fs::exists(outside + "Remote/BOX1/SLIST.DBF"));
  EXPECT_TRUE(registry().empty());
}

TEST_F(Registry, OpeningDropsBlankNumbersAndRecallsDeletedRecords) {
  twoTables();
  {
    Code4 settings;
    Data4* reg = d4open(settings, (box() + "FXREG.DBF").c_str());
    // Record 2 is marked deleted and a record with a blank TABNO is appended; opening recalls the
    // first and drops the second, leaving two.
    d4go(reg, 2);
    d4delete(reg);
    d4appendStart(reg, 0);
    d4blank(reg);
    d4field(reg, "TABNAME")->assign("left over");
    d4append(reg);
    code4close(&settings);
  }
  withRegistry([](TFXRegForm* f) { EXPECT_EQ(f->grid->recCount(), 2); });
  EXPECT_EQ(summary().size(), 2u);
}

TEST_F(Registry, AnEmptyRegistryOnlyRegistersAndAMissingBoxIsNotOpened) {
  withRegistry([&](TFXRegForm* f) {
    // With no record, the change, structure and item buttons do nothing visible, and only delete
    // answers, with a single beep.
    for (QPushButton* b : {f->changeReport, f->editStruct, f->firstLan, f->binlan}) b->click();
    EXPECT_TRUE(seam_.events.empty());
    f->delReport->click();
    EXPECT_EQ(seam_.beeps, 1);
  });
  EXPECT_TRUE(registry().empty());

  CurDataBox = "NOBOX";
  // A box without the analysis initialisation, and a name leading out of the tree, are both
  // refused with the same text, and analysis mode is never entered.
  ShowFXRegForm("NOBOX");
  EXPECT_EQ(seam_.lastText(), QStringLiteral("请先运行分析初始化!"));
  EXPECT_FALSE(fs::exists(box() + "../NOBOX"));
  ShowFXRegForm("../BOX1");
  EXPECT_EQ(seam_.lastText(), QStringLiteral("请先运行分析初始化!"));
  EXPECT_EQ(AnalysisMode, 0);
}

}  // namespace
