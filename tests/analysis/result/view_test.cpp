// The result browser: paging a fetched result (Total.dbf) into SELE.DBF,
// the browser over it with its page moves, and its refusals.
#include "analysis/result/build_pages.h"
#include "analysis/result/fx_view_form.h"
#include "analysis/result/result_knl.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/column_formats.h"
#include "data/kernel/cur_knl.h"
#include "data/system/process_values.h"
#include "platform/text/gb2312.h"
#include "support/dbf_peer_read.h"
#include "support/fault_runs.h"
#include "support/fx_tables.h"
#include "support/kernel_globals.h"
#include "support/modal.h"
#include "support/scripted_seam.h"
#include "support/tables/layout_builders.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/print/page_printer.h"
#include "tables/print/page_setup.h"
#include "tables/print/tab_pages.h"
#include "tables/transfer/turn_form.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using namespace quelvora;
using testsupport::fileBytes;
namespace fs = std::filesystem;

// SA01 of every record and the number of records that carry data (LN not 0).
struct Paged {
  // SA01 of each Total.dbf record in file order, trimmed.
  std::vector<std::string> keys;
  // Counts records whose third field, LN, is not blank; padding rows leave it blank.
  long dataRows = 0;
};

class Pages : public ::testing::Test {
 protected:
  std::string table() const { return dir_.path().toStdString() + "/ZH0001/"; }
  std::string total() const { return table() + "Total.dbf"; }
  std::string sele() const { return table() + "SELE.DBF"; }
  void SetUp() override {
    fs::create_directories(table());
    testsupport::writeColItems(table(), 2);
  }
  // Reads Total.dbf by field position, 0 for SA01 and 2 for LN, in the order writeResultTable
  // gives them.
  Paged paged() const {
    Paged out;
    for (const auto& r : testsupport::readDbf(total())) {
      out.keys.push_back(text::trim(r.values[0]));
      out.dataRows += text::trim(r.values[2]).empty() ? 0 : 1;
    }
    return out;
  }
  QTemporaryDir dir_;
};

// Every record carries its page's key; the page table lists the pages.
TEST_F(Pages, EveryRowCarriesItsPageKeyForAnyPageSize) {
  for (int rows : {1, 3, 10, 40}) {
    SCOPED_TRACE(rows);
    testsupport::writeResultTable(total(), 2, 100);
    QString why;
    ASSERT_TRUE(buildResultPages(total(), sele(), rows, why)) << why.toStdString();
    // With 100 rows and 3 a page there are (100 + 3 - 1) / 3 = 34 pages. Total.dbf grows to 34 * 3
    // = 102 records, 100 with data and 2 padding, and record i carries the key of page i / 3 + 1.
    const long pages = (100 + rows - 1) / rows;
    const Paged p = paged();
    ASSERT_EQ(static_cast<long>(p.keys.size()), pages * rows);
    EXPECT_EQ(p.dataRows, 100);
    for (std::size_t i = 0; i < p.keys.size(); ++i)
      ASSERT_EQ(p.keys[i], pageKey(static_cast<long>(i) / rows + 1)) << "record " << i + 1;
    // SELE.DBF has one record per page with SA01, SA02 and STAT; the last is the last page's key,
    // its 第n分页 caption and an empty STAT.
    const auto list = testsupport::peerRead(sele());
    EXPECT_EQ(list.fields, (std::vector<std::string>{"SA01", "SA02", "STAT"}));
    ASSERT_EQ(static_cast<long>(list.records.size()), pages);
    EXPECT_EQ(list.records.back(),
              (std::vector<std::string>{pageKey(pages), "第" + std::to_string(pages) + "分页", ""}));
  }
}

// 25 rows of 10 a page: five blank rows close the third page; paging again
// changes nothing.
TEST_F(Pages, ALastPartialPageIsPaddedOnceOnly) {
  testsupport::writeResultTable(total(), 2, 25);
  QString why;
  ASSERT_TRUE(buildResultPages(total(), sele(), 10, why));
  const auto peer = testsupport::peerRead(total());
  // 25 rows at 10 a page give 30 records. Records 21 to 30 carry the third page's key, record 25
  // is still ROW25, and record 26 is the first padding row, blank in every field but SA01.
  ASSERT_EQ(peer.records.size(), 30u);
  EXPECT_EQ(peer.records[19][0], "100000002");
  for (std::size_t i = 20; i < 30; ++i) EXPECT_EQ(peer.records[i][0], "100000003");
  EXPECT_EQ(peer.records[24][1], "ROW25");
  EXPECT_EQ(peer.records[25], (std::vector<std::string>{"100000003", "", "", "", "", ""}));
  EXPECT_EQ(testsupport::peerRecords(sele()).size(), 3u);

  // Paging again at the same size finds the padding in place and adds none, so the file stays byte
  // for byte the same.
  const std::string before = fileBytes(total());
  ASSERT_TRUE(buildResultPages(total(), sele(), 10, why));
  EXPECT_EQ(fileBytes(total()), before);
  // Another page size repages the padded result.
  ASSERT_TRUE(buildResultPages(total(), sele(), 7, why));
  // The 30 records of the padded result are paged again at 7: 30 / 7 rounds up to 5 pages and 35
  // records, with the data rows still 25.
  EXPECT_EQ(paged().keys.size(), 35u);
  EXPECT_EQ(paged().dataRows, 25);
}

TEST_F(Pages, AResultWithoutRoomForTheKeyIsRefusedUntouched) {
  // SA01 is only 4 characters wide. Paging refuses with a reason, leaves Total.dbf untouched and
  // writes no SELE.DBF.
  testsupport::writeDbf(total(), {{"SA01", 'C', 4}, {"NAME", 'C', 10}, {"LN", 'N', 4}, {"ISDETAIL", 'C', 1}},
                        std::vector<std::vector<std::string>>{{"", "A", "1", "1"}});
  const std::string before = fileBytes(total());
  QString why;
  EXPECT_FALSE(buildResultPages(total(), sele(), 10, why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_EQ(fileBytes(total()), before);
  EXPECT_FALSE(fs::exists(sele()));
}

// A failure or a crash anywhere leaves the result and the page table both
// old or both new.
TEST_F(Pages, PagingIsWholeUnderFailuresAndCrashes) {
  testsupport::writeResultTable(total(), 2, 25);
  QString why;
  // A first paging at 7 a page makes an old state that differs from the new one at 10, so each
  // fault can be judged as leaving old or new.
  ASSERT_TRUE(buildResultPages(total(), sele(), 7, why));
  testsupport::ScriptedSeam seam;
  // Messages raised during the sweep go to the scripted seam.
  ui::ScopedSeam scoped(seam);
  testsupport::FaultRun run;
  run.name = "paging a result";
  run.root = table();
  run.operation = [&] {
    QString w;
    return buildResultPages(total(), sele(), 10, w);
  };
  run.crashSamples = 20;
  testsupport::expectWhole(testsupport::runFaultSweeps(run));
}

// ---------------------------------------------------------------------------
// The browser

class Browser : public Pages {
 protected:
  void SetUp() override {
    Pages::SetUp();
    // FORM.TAB is written from a standard layout with two captions and one row name. FXREG.DBF
    // holds one ZH0001 record with two column items and 10 rows a page. CurDiskTab is built over
    // that record before the 25-row result is written.
    testsupport::StandardLayoutSpec plan;
    plan.captions = {"ITEM1", "ITEM2"};
    plan.rowNames = {"ROW"};
    ASSERT_TRUE(testsupport::writeLayoutFile(table() + "FORM.TAB", testsupport::standardLayout(plan)));
    AnalysisMode = 1;
    testsupport::writeDbf(dir_.path().toStdString() + "/FXREG.DBF",
                          {{"TABNO", 'C', 6}, {"TABNAME", 'C', 40}, {"BLNUM", 'N', 5}, {"PAGEROW", 'N', 5},
                           {"HAVETOTAL", 'C', 1}},
                          std::vector<std::vector<std::string>>{{"ZH0001", "T", "2", "10", "0"}});
    settings_.errOpen = 0;
    reg_ = d4open(settings_, (dir_.path().toStdString() + "/FXREG.DBF").c_str());
    ASSERT_NE(reg_, nullptr);
    d4top(reg_);
    CurDiskTab = new diskTab(reg_);
    testsupport::writeResultTable(total(), 2, 25);
  }
  void TearDown() override {
    // CurDiskTab is deleted before the registry's Code4 is closed. The mode globals and the kernel
    // globals are then put back for the next test.
    delete CurDiskTab;
    CurDiskTab = nullptr;
    code4close(&settings_);
    AnalysisMode = 0;
    ViewRowCount = 0;
    testsupport::resetKernelGlobals();
  }
  void setPageRows(int rows) {
    // Written into the open registry record and flushed, so the browser opened afterwards reads
    // the new page size.
    d4field(reg_, "PAGEROW")->assignDouble(rows);
    d4flush(reg_);
  }
  // The second column item is shown in tens with one decimal.
  void secondItemInTens() const {
    // Opened on its own Code4 and closed at once, so the browser later reads DEC 1 and TIMES 10 of
    // record 2 from the file.
    Code4 c;
    Data4* col = d4open(c, (table() + "COL.DBF").c_str());
    d4go(col, 2);
    d4field(col, "DEC")->assignDouble(1);
    d4field(col, "TIMES")->assignDouble(10);
    d4close(col);
    code4close(&c);
  }
  // LN of the first row the kernel shows.
  static long firstRowShown() {
    // sync brings the kernel's data file to the row it shows, and that row's LN is then read.
    curKnl->sync();
    return d4field(curKnl->dataFile, "LN")->getLong();
  }

  testsupport::ScriptedSeam seam_;
  ui::ScopedSeam scoped_{seam_};
  Code4 settings_;
  Data4* reg_ = nullptr;
};

TEST_F(Browser, MovesPageByPageAndBeepsAtTheEnds) {
  secondItemInTens();
  ViewRowCount = 10;
  TFXViewForm form(nullptr, reg_, 10);
  ASSERT_EQ(form.PrepareView(), 1) << seam_.lastText().toStdString();
  EXPECT_EQ(seam_.shownTexts(), QStringList());
  EXPECT_EQ(seam_.beeps, 0);
  // 25 rows at 10 a page make three units. Page n begins at row 10 * (n - 1) + 1: 1, 11, 21. Prev
  // on the first page and Next on the last each beep and stay.
  EXPECT_EQ(curKnl->unitCount, 3);
  EXPECT_EQ(form.unitInput->text(), QStringLiteral("第1分页"));
  EXPECT_EQ(firstRowShown(), 1);
  form.PrevButton->click();
  EXPECT_EQ(seam_.beeps, 1);
  EXPECT_EQ(form.unitInput->text(), QStringLiteral("第1分页"));
  form.NextButton->click();
  EXPECT_EQ(form.unitInput->text(), QStringLiteral("第2分页"));
  EXPECT_EQ(firstRowShown(), 11);
  form.BottomButtn->click();
  EXPECT_EQ(form.unitInput->text(), QStringLiteral("第3分页"));
  EXPECT_EQ(firstRowShown(), 21);
  form.NextButton->click();
  EXPECT_EQ(seam_.beeps, 2);
  EXPECT_EQ(form.unitInput->text(), QStringLiteral("第3分页"));
  form.TopButton->click();
  EXPECT_EQ(firstRowShown(), 1);
  // Display decimals and multipliers follow the column items by position.
  const auto formats = currentColumnFormats(false);
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ((std::vector<int>{formats[0].showDec, formats[0].times, formats[1].showDec, formats[1].times}),
            (std::vector<int>{2, 1, 1, 10}));
  EXPECT_EQ(formats[1].code, "A2");
}

// The printed page of the last page: the values with the items' decimals
// and multipliers, the padding rows blank.
TEST_F(Browser, ThePrintedLastPageShowsItsRowsAndBlankPadding) {
  secondItemInTens();
  ViewRowCount = 10;
  TFXViewForm form(nullptr, reg_, 10);
  ASSERT_EQ(form.PrepareView(), 1);
  // Set only around the printing and cleared once the page's texts are collected.
  ResultViewMode = 1;
  form.LastPage();
  TPrintTabPages pages(static_cast<TCBETAB*>(CurCBETAB), CurDiskTab);
  pageSetup.centring = 0;
  // 210 by 297 mm paper, with centring off.
  pages.setPageGeometry(210, 297, 10, 10, 10, 10, 600, 96, 100);
  ASSERT_TRUE(pages.makePages());
  std::vector<std::string> values;
  // Texts beginning with a digit or a minus sign are collected as printed numbers.
  for (const PageOp& op : pages.Prn.page(1).ops)
    if (op.kind == PageOp::Text && !op.text.empty() && (std::isdigit(static_cast<unsigned char>(op.text[0])) || op.text[0] == '-'))
      values.push_back(op.text);
  ResultViewMode = 0;
  // Rows 21 to 25 (item 1: r * 10 + 1; item 2: (r * 10 + 2) / 10), nothing else.
  std::vector<std::string> expected;
  // For row 23, item 1 prints 231.00, and item 2 stores 232 and shows 232 / 10 = 23.2.
  for (int r = 21; r <= 25; ++r) {
    expected.push_back(std::to_string(r * 10 + 1) + ".00");
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", (r * 10 + 2) / 10.0);
    expected.push_back(buf);
  }
  for (const auto& e : expected) EXPECT_NE(std::find(values.begin(), values.end(), e), values.end()) << e;
  // Exactly ten collected texts contain a point, the five rows' two values each, so the five
  // padding rows print no numbers.
  EXPECT_EQ(std::count_if(values.begin(), values.end(), [](const std::string& v) { return v.find('.') != std::string::npos; }),
            10);
}

// The registry's field holds five digits: pages larger than the settings
// dialog offers are browsed too.
TEST_F(Browser, BrowsesPagesLargerThanTheDialogOffers) {
  for (int rows : {41, 1000}) {
    SCOPED_TRACE(rows);
    // Both sizes are larger than the 25 rows, so there is one unit and Next beeps. The result is
    // padded up to the page size: 41 or 1000 records, 25 with data.
    setPageRows(rows);
    bool shown = false;
    testsupport::whenModal<TFXViewForm>([&](TFXViewForm* form) {
      shown = true;
      EXPECT_EQ(curKnl->unitCount, 1);
      EXPECT_EQ(curKnl->rowsPerUnit, rows);
      EXPECT_EQ(form->unitInput->text(), QStringLiteral("第1分页"));
      EXPECT_EQ(firstRowShown(), 1);
      form->NextButton->click();  // the only page: a beep
      form->CloseButton->click();
    });
    // The registry's PAGEROW is what the result is paged with before the browser shows, as the
    // record count checked below proves.
    ShowFXViewForm(reg_);
    EXPECT_TRUE(shown);
    EXPECT_EQ(seam_.beeps, 1);
    // Reset so each page size counts only its own beep.
    seam_.beeps = 0;
    EXPECT_EQ(seam_.shownTexts(), QStringList());
    const Paged p = paged();
    EXPECT_EQ(static_cast<long>(p.keys.size()), rows);
    EXPECT_EQ(p.dataRows, 25);
  }
}

// 数据转出 -> 转成DBF格式的文件 writes the result the browser shows; a file
// that cannot be made is refused with the reason.
TEST_F(Browser, TheDbfExportWritesTheResultShownOrSaysWhyNot) {
  ViewRowCount = 10;
  TFXViewForm form(nullptr, reg_, 10);
  ASSERT_EQ(form.PrepareView(), 1);
  ResultViewMode = 1;
  form.NextButton->click();
  // The record shown on page 2, kept to check that the export leaves the browser where it was.
  const long shownRecord = d4recNo(curKnl->dataFile);
  std::string chosen;
  // The stub returns whatever chosen holds at the time of the call; exportTo sets it first.
  TTurnForm::setFileChooser([&](QWidget*, TTurnForm::FileKind) { return std::optional<std::string>(chosen); });
  const auto exportTo = [&](const std::string& path) {
    chosen = path;
    // The transfer dialog offers the DBF choice and hides the receive option; choosing it and
    // pressing OK writes to the chooser's path.
    testsupport::whenModal<QDialog>([](QDialog* d) {
      auto* t = dynamic_cast<TTurnForm*>(d);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->turnToOtherMachine->text(), QStringLiteral("&O.转成DBF格式的文件"));
      EXPECT_FALSE(t->recieveOtherMachine->isVisible());
      t->turnToOtherMachine->click();
      t->OKButton->click();
    });
    form.ToolbarButton973->click();
  };
  const std::string out = dir_.path().toStdString() + "/OUT.DBF";
  exportTo(out);
  EXPECT_EQ(seam_.shownTexts(), QStringList());
  const auto written = testsupport::peerRead(out);
  const auto result = testsupport::peerRead(total());
  EXPECT_EQ(written.fields, result.fields);
  // The export has Total.dbf's fields and all 30 padded records, not only the page shown.
  EXPECT_EQ(written.records, result.records);
  ASSERT_EQ(written.records.size(), 30u);
  EXPECT_EQ(written.records[0][1], "ROW1");
  EXPECT_EQ(d4recNo(curKnl->dataFile), shownRecord);
  EXPECT_EQ(form.unitInput->text(), QStringLiteral("第2分页"));

  // Into a directory that does not exist: the reason, and nothing written.
  exportTo(dir_.path().toStdString() + "/missing/OUT.DBF");
  // A path inside a missing directory fails with 不能建立文件 and ENOENT's wording. It beeps once and
  // creates no directory.
  EXPECT_EQ(seam_.beeps, 1);
  EXPECT_TRUE(seam_.lastText().startsWith(QStringLiteral("不能建立文件"))) << seam_.lastText().toStdString();
  EXPECT_TRUE(seam_.lastText().contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << seam_.lastText().toStdString();
  EXPECT_FALSE(fs::exists(dir_.path().toStdString() + "/missing"));
  TTurnForm::setFileChooser(nullptr);
  ResultViewMode = 0;
}

TEST_F(Browser, RefusesWithoutResultLayoutOrAUsablePageSize) {
  // The cases share one fixture, so the no-result case also runs without FORM.TAB; its expected
  // text shows that the missing result is what gets reported.
  struct Case {
    const char* name;
    int rows;
    std::function<void()> arrange;
    QString shown;
  } cases[] = {
      {"0 rows", 0, [] {}, QStringLiteral("必须至少为1")},
      {"no layout", 10, [&] { fs::remove(table() + "FORM.TAB"); }, QStringLiteral("报表结构文件不存在!")},
      {"no result", 10, [&] { fs::remove(total()); }, QStringLiteral("请先提取数据!")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Empty when the result is gone, so the comparison below is made only for the 0-row case,
    // where Total.dbf must be left as it was.
    const std::string before = fs::exists(total()) ? fileBytes(total()) : std::string();
    seam_.beeps = 0;
    {
      // The form is destroyed inside the block, so the checks after it see what a refused view
      // leaves behind.
      TFXViewForm form(nullptr, reg_, c.rows);
      EXPECT_EQ(form.PrepareView(), 0);
    }
    EXPECT_EQ(seam_.beeps, 1);
    EXPECT_TRUE(seam_.lastText().contains(c.shown)) << seam_.lastText().toStdString();
    if (c.rows != 10) {
      EXPECT_EQ(fileBytes(total()), before);
    }
    // A refused view leaves no input window counted open and no current kernel.
    EXPECT_EQ(InputWindowOpen, 0);
    EXPECT_EQ(curKnl, nullptr);
  }
}

}  // namespace
