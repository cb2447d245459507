// Transcription tables: the control form's 固定过录表 opens the table list of
// the transcription year; by unit and by period a GETGUOLUDATA request goes
// to the fake server (answered from the demo installation by the stand-in's
// builder), its VTTAL.DBF and VMSELE.DBF are stored and shown in the
// table's own layout; unusable answers leave the earlier pair.
#include "analysis/stats/stat_view_form.h"
#include "analysis/transcription/guolu_form.h"
#include "analysis/transcription/guolu_init_form.h"
#include "analysis/transcription/guolu_period.h"
#include "analysis/transcription/guolu_qi_view_form.h"
#include "analysis/transcription/guolu_view_form.h"
#include "analysis/transcription/guqi_init_form.h"
#include "analysis/transcription/year_form.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/system/process_values.h"
#include "exchange/requests/request_support.h"
#include "platform/text/gb2312.h"
#include "support/demo/guolu_data_builder.h"
#include "support/fx_tables.h"
#include "support/fx_work_tree.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <tuple>

namespace {

using namespace quelvora;
using namespace fxtest;
using testsupport::fileBytes;

// The demo installation the transcription answers are built from, written once.
const std::string& demoRoot() {
  // Static, so the temporary directory, and with it the demo installation, lasts for the whole
  // test run.
  static QTemporaryDir dir;
  // Initialised once, on the first call; a failed write is recorded by EXPECT_TRUE and the path is
  // still returned.
  static const std::string root = [] {
    const std::string r = dir.path().toStdString() + "/demo";
    EXPECT_TRUE(testsupport::writeDemoInstallation(r));
    return r;
  }();
  return root;
}
std::string demoYear() { return demoRoot() + "/2002/"; }

// The transcription initialisation's archive: the year's table list,
// captions, layouts and report definitions.
const std::string& guoluArchive() {
  // Built once. Of the demo's 2002 tree it keeps only .TAB and .rep files, TABLIST.DBF and
  // CONTROL.DBF, with their names prefixed by "2002/".
  static const std::string zip = [] {
    testsupport::ZipEntries keep;
    for (auto& e : testsupport::treeEntries(demoRoot() + "/2002", "2002/")) {
      const std::string& n = e.first;
      // The last four characters of the name; a name shorter than four characters is compared
      // whole.
      const std::string ext = n.substr(n.size() >= 4 ? n.size() - 4 : 0);
      if (ext == ".TAB" || ext == ".rep" || n == "2002/TABLIST.DBF" || n == "2002/CONTROL.DBF")
        keep.push_back(std::move(e));
    }
    return testsupport::makeZip(keep);
  }();
  return zip;
}

// The answer the stand-in gives to a request line.
QByteArray standInAnswer(const QByteArray& line) {
  exchange::TMWBuffer request;
  // Drops the command word up to the first space and the two bytes at the end of the line, loads
  // the rest into the buffer, and moves to its first record before the builder reads it.
  request.LoadData(line.mid(line.indexOf(' ') + 1).chopped(2).toStdString());
  request.First();
  return testsupport::getGuoluDataAnswer(demoYear(), request);
}

// Answers for the by-unit settings dialog. The defaults, 30 rows per page and row 1, match the
// dialog's own starting values; fromBase picks the second choice of comTableItems.
struct UnitChoice {
  int rowsPerPage = 30;
  int row = 1;
  bool fromBase = false;
  bool baseTotals = false;
};

class Guolu : public WorkTree {
 protected:
  void SetUp() override {
    WorkTree::SetUp();
    // Always returns "2002", so no year dialog opens; the year-list test puts the real dialog
    // back.
    form_.chooseTranscriptionYear = [] { return std::string("2002"); };
  }
  // Directory where the stored VTTAL.DBF and VMSELE.DBF of each answer are checked.
  std::string work() const { return dir_.path().toStdString() + "/QZStat/Remote/"; }

  // Runs act in the transcription form that 固定过录表 opens; the form is
  // closed afterwards when it is still open.
  void withGuoluForm(const std::function<void(TGuoluForm*)>& act) {
    bool shown = false;
    // Queued for the initialisation request, which receives the year's archive.
    server_.answer("OK", testsupport::mwRecords({"1", "2002"}, &guoluArchive()));
    // Registered before the button is clicked because the transcription form opens modally.
    testsupport::whenModal<TGuoluForm>([&](TGuoluForm* f) {
      shown = true;
      EXPECT_EQ(AnalysisMode, 0);
      act(f);
      // Closes the form when act left it open, so that the click on the control form's button can
      // return.
      if (f->isVisible()) f->CloseButton->click();
    });
    // The count taken before the click, so the wait below sees at least one new request.
    const qsizetype before = server_.requests().size();
    form_.GuoLuButton->click();
    // Waits until the form has been shown, a request has gone out and the client no longer has one
    // pending.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown && server_.requests().size() > before && !form_.AppSrvClient1->Pending(); }));
    // Waits until no modal window is left.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(shown);
    // The table definition is cleared once the form closes.
    EXPECT_EQ(CurDiskTab, nullptr);
    // The control form's own handler is back.
    EXPECT_TRUE(form_.AppSrvClient1->OnRequestDone != nullptr);
  }
  // Goes to the first row with Ctrl+Home, then presses Down row - 1 times; rows count from 1, so
  // row 1 needs no Down.
  static void toRow(TGuoluForm* f, int row) {
    QTest::keyClick(f->grid, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 1; i < row; ++i) QTest::keyClick(f->grid, Qt::Key_Down);
  }
  // 按单位过录 on the row: the period dialog (when periodIndex >= 0) and the
  // settings dialog answered, then the request awaited.
  void byUnit(TGuoluForm* f, int row, const UnitChoice& c, int periodIndex = -1) {
    toRow(f, row);
    if (periodIndex >= 0)
      testsupport::whenModal<TGuoluQiForm>([periodIndex](TGuoluQiForm* d) {
        // at() throws on an index outside the dialog's items.
        d->items.at(static_cast<std::size_t>(periodIndex))->setChecked(true);
        d->OKButton->click();
      });
    testsupport::whenModal<TGuoLuInitForm>([c](TGuoLuInitForm* d) {
      d->rowNumInput->setValue(c.rowsPerPage);
      d->whatRowInput->setValue(c.row);
      d->comTableItems[c.fromBase ? 1 : 0]->setChecked(true);
      d->haveBaseTotal->setChecked(c.baseTotals);
      d->OKButton->click();
    });
    const qsizetype before = server_.requests().size();
    f->UnitButton->click();
    // Waits only until the request has been sent; answered() waits until its answer has been
    // handled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.requests().size() > before; }));
  }
  // By period: the settings dialog takes the table row and the totals box; no period dialog is
  // involved.
  void byPeriod(TGuoluForm* f, int row, int tableRow, bool totals) {
    toRow(f, row);
    testsupport::whenModal<TGuQIInitForm>([=](TGuQIInitForm* d) {
      d->whatRowInput->setValue(tableRow);
      d->haveBaseTotal->setChecked(totals);
      d->OKButton->click();
    });
    const qsizetype before = server_.requests().size();
    f->QiButton->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.requests().size() > before; }));
  }
  // Waits for the answer to be handled (the buttons come back).
  static void answered(TGuoluForm* f) {
    // outstandingKind is 0 when no answer is awaited; a by-period request sets it to 2 while it
    // waits.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f->outstandingKind() == 0 && f->UnitButton->isEnabled(); }));
  }
  void answerFromStandIn() {
    server_.responder = [](const QByteArray& line) { return standInAnswer(line); };
  }
  // Records of the stored pair, as lists of field strings.
  std::vector<std::vector<std::string>> vttal() const { return testsupport::peerRecords(work() + "VTTAL.DBF"); }
  std::vector<std::vector<std::string>> vmsele() const { return testsupport::peerRecords(work() + "VMSELE.DBF"); }
};

// --- The requests ---------------------------------------------------------------

TEST_F(Guolu, BothKindsSendTheirFieldsAsTheServerExpectsThem) {
  withGuoluForm([&](TGuoluForm* f) {
    // The year's list holds two tables: C10101 on row 1 and A20101 on row 2.
    ASSERT_EQ(f->grid->recCount(), 2);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("固定过路表"));
    // C10101, quarterly: 全年总计 is entry 0, 一季度 entry 1.
    server_.answer("OK", testsupport::mwRecords({"0", "x"}));
    // 25 rows per page, row 2, not from the base table, totals on, period entry 1.
    byUnit(f, 1, UnitChoice{25, 2, false, true}, 1);
    answered(f);
    server_.answer("OK", testsupport::mwRecords({"0", "x"}));
    byUnit(f, 1, UnitChoice{30, 1, false, false}, 0);
    answered(f);
    server_.answer("OK", testsupport::mwRecords({"0", "x"}));
    byPeriod(f, 1, 3, false);
    answered(f);
  });
  // Six requests. Three come before the form's own, so indices 3 to 5 are the two by-unit requests
  // and the by-period one.
  const auto& r = server_.requests();
  ASSERT_EQ(r.size(), 6);
  // The two by-unit lines differ in the fields holding rows per page and row, and in two fields
  // that follow the period and totals choices.
  EXPECT_EQ(r.at(3), QByteArray("GETGUOLUDATA \x7F\x12\x14" "demo\x12" "C10101\x12" "25\x12" "2\x12" "1\x12" "3\x12"
                                "1\x12" "1\x12" "BOX1\x12" "2002\x12" "\x14\x14\r\n"));
  EXPECT_EQ(r.at(4), QByteArray("GETGUOLUDATA \x7F\x12\x14" "demo\x12" "C10101\x12" "30\x12" "1\x12" "1\x12" "3\x12"
                                "0\x12" "0\x12" "BOX1\x12" "2002\x12" "\x14\x14\r\n"));
  // A by-period line carries QI before the table code, then the table row 3 and the totals flag 0.
  EXPECT_EQ(r.at(5), QByteArray("GETGUOLUDATA \x7F\x12\x14" "demo\x12" "QI\x12" "C10101\x12" "3\x12" "0\x12"
                                "BOX1\x12" "2002\x12" "\x14\x14\r\n"));
}

TEST_F(Guolu, AnAnnualTableAsksNoPeriodAndSendsOne) {
  withGuoluForm([&](TGuoluForm* f) {
    server_.answer("OK", testsupport::mwRecords({"0", "x"}));
    // Row 2 is A20101, an annual table, sent with the UnitChoice defaults.
    byUnit(f, 2, UnitChoice{});  // no period dialog registered: one would block the test
    answered(f);
  });
  EXPECT_EQ(server_.requests().back(),
            QByteArray("GETGUOLUDATA \x7F\x12\x14" "demo\x12" "A20101\x12" "30\x12" "1\x12" "1\x12" "3\x12"
                       "0\x12" "1\x12" "BOX1\x12" "2002\x12" "\x14\x14\r\n"));
}

TEST_F(Guolu, AMonthlyTableOffersTheYearAndTwelveMonths) {
  // Opened with 'D', the dialog offers the year total plus twelve months, 13 items, and starts on
  // the first.
  TGuoluQiForm d(nullptr, 'D');
  ASSERT_EQ(d.items.size(), 13u);
  EXPECT_EQ(d.items.front()->text(), QStringLiteral("全年总计"));
  EXPECT_EQ(d.items.back()->text(), QStringLiteral("十二月"));
  EXPECT_EQ(d.selectedIndex(), 0);
}

// --- Answers shown ---------------------------------------------------------------

// The text boxes of the view: (text, below the table's top edge: every box
// that stood below the table in the layout file; they keep their place
// below the title, while the table grows to the rows of a page).
std::vector<std::pair<std::string, bool>> boxes(TCBETABModel* tab) {
  std::vector<std::pair<std::string, bool>> out;
  // GetRect sets tableRect first, so the tops of the boxes can be compared with the table's top.
  tab->GetRect();
  for (const auto& b : tab->textBoxes) out.emplace_back(b->text, b->top >= tab->tableRect.top);
  return out;
}

TEST_F(Guolu, ByUnitTheAnswerIsStoredAndShownPageByPage) {
  answerFromStandIn();
  bool viewed = false;
  withGuoluForm([&](TGuoluForm* f) {
    testsupport::whenModal<TGuoluViewForm>([&](TGuoluViewForm* v) {
      viewed = true;
      EXPECT_EQ(ResultViewMode, 1);
      // ViewRowCount and the kernel's rows per unit follow the 3 rows per page asked for.
      EXPECT_EQ(ViewRowCount, 3);
      EXPECT_EQ(BaseTableMode, 1);  // from the base table
      ASSERT_NE(curKnl, nullptr);
      EXPECT_EQ(curKnl->rowsPerUnit, 3);
      EXPECT_EQ(v->unitInput->text(), QStringLiteral("第1页"));
      ASSERT_NE(CurCBETAB, nullptr);
      const auto shown = boxes(CurCBETAB);
      // The label box above the table whose text starts with the first column's caption prefix.
      const auto label = std::find_if(shown.begin(), shown.end(), [](auto& b) { return !b.second && b.first.starts_with(text::gbLiteral("甲 栏: ")); });
      ASSERT_NE(label, shown.end());
      EXPECT_EQ(label->first, text::gbLiteral("甲 栏: 合计"));
      int below = 0;
      // Every box below the table is shown empty.
      for (const auto& b : shown)
        if (b.second) {
          ++below;
          EXPECT_EQ(b.first, "");
        }
      EXPECT_GT(below, 0);
      EXPECT_TRUE(CurCBETAB->itemBoxes.empty());
      v->NextButton->click();
      EXPECT_EQ(v->unitInput->text(), QStringLiteral("第2页"));
      v->NextButton->click();  // past the last page: a beep only
      EXPECT_EQ(v->unitInput->text(), QStringLiteral("第2页"));
      v->CloseButton->click();
    });
    byUnit(f, 1, UnitChoice{3, 1, true, false}, 1);
    answered(f);
  });
  EXPECT_TRUE(viewed);
  // ResultViewMode is back to 0 once the view has closed.
  EXPECT_EQ(ResultViewMode, 0);
  // Four base units on pages of three: two pages, the second padded.
  const auto pages = vmsele();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1][1], "第2页");
  const auto rows = vttal();
  // 2 pages × 3 rows = 6 rows. Row 3, the first of page 2, carries page 2's key and LN 1; row 5 is
  // padding with an empty LN.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[3][0], pages[1][0]);
  EXPECT_EQ(rows[3][2], "1");
  EXPECT_EQ(rows[5][2], "");  // padding
}

TEST_F(Guolu, ByPeriodAQuarterlyTableHasFiveRowsWithTheTotalAndFourWithout) {
  answerFromStandIn();
  for (const bool totals : {true, false}) {
    bool viewed = false;
    withGuoluForm([&](TGuoluForm* f) {
      testsupport::whenModal<TGuoluQIViewForm>([&](TGuoluQIViewForm* v) {
        viewed = true;
        // The quarterly table has four quarter rows; the 全年总计 row makes five.
        EXPECT_EQ(ViewRowCount, totals ? 5 : 4);
        EXPECT_EQ(BaseTableMode, 1);
        EXPECT_EQ(curKnl->rowsPerUnit, totals ? 5 : 4);
        EXPECT_FALSE(v->unitInput->text().isEmpty());  // the first unit's name
        // With totals, none of the text boxes stands below the table.
        for (const auto& b : boxes(CurCBETAB)) EXPECT_FALSE(b.second) << b.first;  // none below the table
        const auto shown = boxes(CurCBETAB);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](auto& b) { return b.first == text::gbLiteral("甲 栏: 合计"); }));
        v->CloseButton->click();
      });
      byPeriod(f, 1, 1, totals);
      answered(f);
    });
    EXPECT_TRUE(viewed);
    const auto units = vmsele();
    // One page for each of the four base units, so VTTAL holds 4 × 5 or 4 × 4 rows.
    ASSERT_EQ(units.size(), 4u);  // the base units, one page each
    EXPECT_EQ(vttal().size(), units.size() * (totals ? 5 : 4));
    // The first row is 全年总计 when totals are asked for and 一季度 otherwise.
    EXPECT_EQ(vttal()[0][1], totals ? "全年总计" : "一季度");
  }
}

TEST_F(Guolu, AnEmptyAnswerSaysTheUnitsAreIncompleteAndShowsNoView) {
  // A pair without pages and rows.
  const std::string empty = dir_.path().toStdString() + "/e/";
  fs::create_directories(empty);
  // Both files keep their fields but hold no records.
  testsupport::writeDbf(empty + "VMSELE.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}}, std::vector<std::vector<std::string>>{});
  testsupport::writeDbf(empty + "VTTAL.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"LN", 'N', 6}, {"UNIT", 'C', 9}, {"A1", 'N', 10}},
                        std::vector<std::vector<std::string>>{});
  // The answer's layout: a status field "1", then the rows file and the pages file as two blobs,
  // in that order.
  const std::string a = fileBytes(empty + "VTTAL.DBF"), b = fileBytes(empty + "VMSELE.DBF");
  exchange::TMWBuffer buf;
  // Starts at 256 bytes and grows by 256, so both blobs fit.
  buf.SetDataBufferSize(256);
  buf.SetAutoExpand(256);
  buf.Rewrite();
  buf.WriteFields(true, std::vector<exchange::MWValue>{exchange::MWValue(std::string("1"))});
  buf.AppendBinaryField(exchange::mwBlob, a);
  buf.AppendBinaryField(exchange::mwBlob, b);
  withGuoluForm([&](TGuoluForm* f) {
    // Queued inside the form, after the initialisation answer has been used.
    server_.answer("OK", QByteArray::fromStdString(std::string(buf.Payload())));
    byUnit(f, 2, UnitChoice{});
    answered(f);
    // No view handler is registered, so any view opening here would block the test.
    EXPECT_TRUE(seam_.shownTexts().contains(QStringLiteral("填报单位信息不完整!")));
  });
}

// --- Unusable answers ---------------------------------------------------------------

TEST_F(Guolu, RefusedDamagedAndLostAnswersLeaveTheEarlierPair) {
  // First a good answer stores a pair, which the unusable answers must leave byte for byte.
  answerFromStandIn();
  withGuoluForm([&](TGuoluForm* f) {
    testsupport::whenModal<TGuoluViewForm>([](TGuoluViewForm* v) { v->CloseButton->click(); });
    byUnit(f, 2, UnitChoice{});
    answered(f);
  });
  // With the responder cleared, the queued answers below are used again.
  server_.responder = nullptr;
  const std::string earlierRows = fileBytes(work() + "VTTAL.DBF");
  const std::string earlierPages = fileBytes(work() + "VMSELE.DBF");
  ASSERT_FALSE(earlierRows.empty());

  // A pair that does not fit: one page too many for its rows.
  const std::string wrong = dir_.path().toStdString() + "/w/";
  fs::create_directories(wrong);
  // Two pages with one row. At the default 30 rows per page the rows file should hold 2 × 30 = 60,
  // which the last pair case reports.
  testsupport::writeDbf(wrong + "VMSELE.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}},
                        std::vector<std::vector<std::string>>{{"100000001", "P1"}, {"100000002", "P2"}});
  testsupport::writeDbf(wrong + "VTTAL.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"LN", 'N', 6}, {"UNIT", 'C', 9}, {"A1", 'N', 10}},
                        std::vector<std::vector<std::string>>{{"100000001", "U", "1", "", "5"}});
  // A table whose fields are XX01 and XX02, so it has no MA01.
  testsupport::writeDbf(wrong + "NOKEY.DBF", {{"XX01", 'C', 9}, {"XX02", 'C', 40}}, std::vector<std::vector<std::string>>{{"1", "P"}});
  // Wraps rows and pages in the same layout as a good answer: status "1", then the two blobs.
  const auto pair = [](const std::string& rows, const std::string& pages) {
    exchange::TMWBuffer b;
    b.SetDataBufferSize(256);
    b.SetAutoExpand(256);
    b.Rewrite();
    b.WriteFields(true, std::vector<exchange::MWValue>{exchange::MWValue(std::string("1"))});
    b.AppendBinaryField(exchange::mwBlob, rows);
    b.AppendBinaryField(exchange::mwBlob, pages);
    return QByteArray::fromStdString(std::string(b.Payload()));
  };
  const std::string wrongRows = fileBytes(wrong + "VTTAL.DBF"), wrongPages = fileBytes(wrong + "VMSELE.DBF");
  struct Case {
    QByteArray answer;  // empty: the connection closes
    QString shown;
  } cases[] = {
      {testsupport::mwRecords({"0", text::gbLiteral("没有该表的数据!")}), QStringLiteral("没有该表的数据!")},
      {pair("not a table", wrongPages), QStringLiteral("VTTAL.DBF不是可以打开的数据库文件")},
      {pair(wrongRows, "not a table"), QStringLiteral("VMSELE.DBF不是可以打开的数据库文件")},
      {pair(wrongRows, fileBytes(wrong + "NOKEY.DBF")), QStringLiteral("VMSELE.DBF缺少字段MA01")},
      {pair(fileBytes(wrong + "NOKEY.DBF"), wrongPages), QStringLiteral("VTTAL.DBF缺少字段MA01")},
      {pair(wrongRows, wrongPages), QStringLiteral("VTTAL.DBF应有60行")},
      {testsupport::mwRecords({"1"}), QString::fromUtf8(exchange::requests::kMalformedAnswerText)},
      {QByteArray(), QStringLiteral("失败")},
  };
  withGuoluForm([&](TGuoluForm* f) {
    for (const auto& c : cases) {
      // An empty answer closes the connection instead, and 失败 is expected.
      if (c.answer.isEmpty()) server_.closeConnection();
      else server_.answer("OK", c.answer);
      byUnit(f, 2, UnitChoice{});
      answered(f);
      EXPECT_TRUE(seam_.lastText().contains(c.shown)) << seam_.lastText().toStdString();
      // Every failed answer leaves the stored pair unchanged.
      EXPECT_EQ(fileBytes(work() + "VTTAL.DBF"), earlierRows);
      EXPECT_EQ(fileBytes(work() + "VMSELE.DBF"), earlierPages);
    }
  });
  // Nothing is left beside the pair.
  for (const auto& e : fs::directory_iterator(work()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
}

// While an answer is outstanding the buttons do nothing and the form stays
// open; the answer is shown with the kind and settings it was asked with.
TEST_F(Guolu, OnlyOneRequestIsOutstanding) {
  bool viewed = false;
  withGuoluForm([&](TGuoluForm* f) {
    // The request goes out and no answer comes, so it stays outstanding.
    server_.silence();
    byPeriod(f, 1, 1, true);
    // 2 is the kind of a by-period request.
    EXPECT_EQ(f->outstandingKind(), 2);
    EXPECT_FALSE(f->UnitButton->isEnabled());
    EXPECT_FALSE(f->QiButton->isEnabled());
    // The handlers are called directly, past the disabled buttons; neither opens a dialog or sends
    // anything.
    f->QiButtonClick();
    f->UnitButtonClick();  // no dialog, no request
    // Neither the close button nor Escape closes the form while an answer is awaited.
    f->CloseButton->click();
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    testsupport::spinEvents(50);
    // The three requests made before the form, plus the one by-period request.
    EXPECT_EQ(server_.requests().size(), 4);
    // Registered before the answer is sent, because the view opens modally when it is handled.
    testsupport::whenModal<TGuoluQIViewForm>([&](TGuoluQIViewForm* v) {
      viewed = true;
      // The view uses the row asked for, 1, and the five rows of a quarterly table with totals.
      EXPECT_EQ(v->rowNumber, 1);
      EXPECT_EQ(ViewRowCount, 5);
      v->CloseButton->click();
    });
    // The answer is built from the outstanding request's own line.
    server_.sendNow(standInAnswer(server_.requests().back()));
    answered(f);
  });
  EXPECT_TRUE(viewed);
}

// --- Statistics of the views ------------------------------------------------------

// One row of a transcription: its page key, label, LN ("" for padding) and
// the values of C10101's four columns.
struct TransRow {
  std::string page, label, ln;
  std::vector<double> values;
};

// The answer of a transcription: VTTAL.DBF of these rows (fields as the
// stand-in writes them) and VMSELE.DBF of these pages (key, title).
QByteArray transcriptionAnswer(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& pages,
                               const std::vector<TransRow>& rows) {
  fs::create_directories(dir);
  std::vector<std::vector<std::string>> pageRecords, rowRecords;
  for (const auto& [key, title] : pages) pageRecords.push_back({key, text::gbLiteral(title.c_str())});
  for (const auto& r : rows) {
    // Record order is MA01, MA02, LN, UNIT (left empty), then A1 to A4.
    std::vector<std::string> rec{r.page, text::gbLiteral(r.label.c_str()), r.ln, ""};
    const int decimals[] = {2, 2, 0, 2};
    // The decimals 2, 2, 0 and 2 match the widths of A1 to A4; at most four values are used.
    for (std::size_t k = 0; k < r.values.size() && k < 4; ++k)
      rec.push_back(QString::number(r.values[k], 'f', decimals[k]).toStdString());
    // Pads to eight fields, so a padding row with no values gets four empty value fields.
    rec.resize(8);
    rowRecords.push_back(rec);
  }
  testsupport::writeDbf(dir + "VMSELE.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}}, pageRecords);
  testsupport::writeDbf(dir + "VTTAL.DBF",
                        {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"LN", 'N', 6}, {"UNIT", 'C', 9}, {"A1", 'N', 14, 2},
                         {"A2", 'N', 14, 2}, {"A3", 'N', 10, 0}, {"A4", 'N', 8, 2}},
                        rowRecords);
  exchange::TMWBuffer b;
  b.SetDataBufferSize(256);
  b.SetAutoExpand(256);
  b.Rewrite();
  b.WriteFields(true, std::vector<exchange::MWValue>{exchange::MWValue(std::string("1"))});
  b.AppendBinaryField(exchange::mwBlob, fileBytes(dir + "VTTAL.DBF"));
  b.AppendBinaryField(exchange::mwBlob, fileBytes(dir + "VMSELE.DBF"));
  return QByteArray::fromStdString(std::string(b.Payload()));
}

// Sum, mean, population standard deviation, maximum and minimum of every
// item over these rows, computed by Python's statistics module.
std::vector<std::vector<double>> pythonStatistics(const std::vector<TransRow>& rows) {
  // Sends one JSON array per item, each holding that item's values over all rows; every row must
  // have four values.
  QJsonArray columns;
  for (std::size_t c = 0; c < 4; ++c) {
    QJsonArray column;
    for (const auto& r : rows) column.append(r.values[c]);
    columns.append(column);
  }
  QProcess p;
  // The script receives the JSON as argv[1] and prints sum, mean, population deviation, maximum
  // and minimum for each column.
  p.start("/usr/bin/python3",
          {"-c",
           "import json, math, statistics, sys\n"
           "cols = json.loads(sys.argv[1])\n"
           "print(json.dumps([[math.fsum(x), statistics.fmean(x), statistics.pstdev(x), max(x), min(x)] for x in cols]))\n",
           QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact))});
  EXPECT_TRUE(p.waitForFinished(30000));
  std::vector<std::vector<double>> out;
  for (const auto& item : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
    std::vector<double> five;
    for (const auto& v : item.toArray()) five.push_back(v.toDouble());
    out.push_back(five);
  }
  // Four items are expected; on failure the script's error output is printed.
  EXPECT_EQ(out.size(), 4u) << p.readAllStandardError().toStdString();
  return out;
}

// The statistics the view's 统计量 button shows.
std::vector<ItemStatistics> statisticsShown(TFXViewForm* view) {
  std::vector<ItemStatistics> shown;
  bool opened = false;
  testsupport::whenModal<TStatViewForm>([&](TStatViewForm* s) {
    opened = true;
    shown = s->statistics();
    s->LMDButton2->click();
  });
  // The handler reads the statistics and then closes the form with LMDButton2.
  view->ToolbarButton972->click();
  EXPECT_TRUE(opened);
  return shown;
}

void expectStatistics(const std::vector<ItemStatistics>& shown, const std::vector<TransRow>& rows) {
  const auto want = pythonStatistics(rows);
  ASSERT_EQ(shown.size(), want.size());
  for (std::size_t c = 0; c < want.size(); ++c) {
    const auto& s = shown[c];
    const std::vector<double> got{s.sum, s.mean, s.deviation, s.maximum, s.minimum};
    // Each of the five figures of every item must match Python's within 1e-9.
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(got[k], want[c][k], 1e-9) << "item " << c + 1 << " statistic " << k;
  }
}

TransRow unitRow(const std::string& page, const char* name, int ln, std::vector<double> v) {
  return {page, name, std::to_string(ln), std::move(v)};
}

// By unit the statistics run over every unit of every page; none of them is
// a total row, also not the base data's summary unit when it is asked for.
TEST_F(Guolu, ByUnitTheStatisticsCountEveryUnitShown) {
  const std::string p1 = "100000001", p2 = "100000002";
  const std::vector<TransRow> baseUnits{unitRow(p1, "第一食品厂", 1, {1250.50, 310.20, 120, 98.50}),
                                        unitRow(p1, "饮料厂", 2, {2210.25, 450.75, 86, 101.20}),
                                        unitRow(p1, "化工一厂", 3, {1875.30, 120.00, 240, 95.00}),
                                        unitRow(p2, "化肥厂", 1, {2300.50, 0, 155, 99.75})};
  std::vector<TransRow> baseAnswer = baseUnits;
  // Four units on pages of three, so the second page has one unit and two padding rows, which are
  // not counted.
  for (int i = 0; i < 2; ++i) baseAnswer.push_back({p2, "", "", {}});
  const std::vector<TransRow> compUnits{unitRow(p1, "东城区", 1, {3000.00, 500.00, 400, 97.00}),
                                        unitRow(p1, "西城区", 2, {2500.00, 420.00, 310, 99.00}),
                                        unitRow(p1, "基层汇总数据", 3, {7636.55, 880.95, 601, 98.61})};
  struct Case {
    const char* what;
    UnitChoice choice;
    std::vector<std::pair<std::string, std::string>> pages;
    std::vector<TransRow> answer, counted;
  } cases[] = {
      {"base units on two pages", UnitChoice{3, 1, true, false}, {{p1, "第1页"}, {p2, "第2页"}}, baseAnswer, baseUnits},
      {"with the summary unit", UnitChoice{3, 1, false, true}, {{p1, "第1页"}}, compUnits, compUnits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ItemStatistics> shown;
    withGuoluForm([&](TGuoluForm* f) {
      testsupport::whenModal<TGuoluViewForm>([&](TGuoluViewForm* v) {
        shown = statisticsShown(v);
        v->CloseButton->click();
      });
      server_.answer("OK", transcriptionAnswer(dir_.path().toStdString() + "/u/", c.pages, c.answer));
      byUnit(f, 1, c.choice, 1);
      answered(f);
    });
    // Checked after the form has closed, against the rows expected to be counted.
    expectStatistics(shown, c.counted);
  }
  // The four base units give 7636.55, the first unit included.
  EXPECT_NEAR(pythonStatistics(baseUnits)[0][0], 7636.55, 1e-9);
}

// By period a page is one unit: the statistics run over its periods, never
// over another unit's, and never count its 全年总计 row beside them.
TEST_F(Guolu, ByPeriodTheStatisticsCountThePeriodsOfTheUnitShown) {
  const std::vector<std::vector<double>> quarters1{
      {300.10, 80.00, 118, 98.00}, {310.20, 75.20, 120, 98.40}, {320.15, 80.00, 121, 98.60}, {320.05, 75.00, 122, 99.00}};
  const std::vector<std::vector<double>> quarters2{
      {500.00, 100.00, 80, 100.00}, {550.25, 110.75, 84, 101.00}, {560.00, 120.00, 88, 101.50}, {600.00, 120.00, 92, 102.30}};
  const char* names[] = {"一季度", "二季度", "三季度", "四季度"};
  for (const bool totals : {true, false}) {
    SCOPED_TRACE(totals ? "with 全年总计" : "without 全年总计");
    std::vector<TransRow> answer, unit1, unit2;
    for (const auto& [key, quarters, counted] :
         {std::tuple{"110100001", &quarters1, &unit1}, std::tuple{"110100002", &quarters2, &unit2}}) {
      std::vector<double> sum(4, 0.0);
      for (std::size_t q = 0; q < 4; ++q)
        for (std::size_t k = 0; k < 4; ++k) sum[k] += (*quarters)[q][k];
      int ln = 0;
      // LN restarts for each unit: with totals the 全年总计 row is LN 1 and the quarters are 2 to 5.
      if (totals) answer.push_back({key, "全年总计", std::to_string(++ln), sum});
      for (std::size_t q = 0; q < 4; ++q) {
        // Only the quarter rows are expected in the statistics.
        counted->push_back({key, names[q], std::to_string(++ln), (*quarters)[q]});
        answer.push_back(counted->back());
      }
    }
    std::vector<ItemStatistics> first, second;
    withGuoluForm([&](TGuoluForm* f) {
      testsupport::whenModal<TGuoluQIViewForm>([&](TGuoluQIViewForm* v) {
        first = statisticsShown(v);
        v->NextButton->click();
        // The next page is the second unit, shown by its name.
        EXPECT_EQ(v->unitInput->text(), QStringLiteral("饮料厂"));
        second = statisticsShown(v);
        v->CloseButton->click();
      });
      server_.answer("OK", transcriptionAnswer(dir_.path().toStdString() + "/q/",
                                               {{"110100001", "第一食品厂"}, {"110100002", "饮料厂"}}, answer));
      byPeriod(f, 1, 1, totals);
      answered(f);
    });
    expectStatistics(first, unit1);
    expectStatistics(second, unit2);
  }
}

// --- The set-up dialogs -----------------------------------------------------------

class Settings : public ::testing::Test {
 protected:
  // Opens the demo year's TABLIST.DBF and makes a table definition over it the current one; the
  // destructor undoes this in reverse order.
  Settings() : scoped_(seam_) {
    list_ = d4open(code4_, (demoYear() + "TABLIST.DBF").c_str());
    def_ = std::make_unique<diskTab>(list_);
    def_->root = demoYear();
    CurDiskTab = def_.get();
  }
  ~Settings() override {
    CurDiskTab = nullptr;
    def_.reset();
    d4close(list_);
    code4close(&code4_);
  }
  void onTable(const std::string& code) {
    // Walks from the top until field 1, trimmed, equals the code; a nonzero return code ends the
    // walk.
    for (int rc = d4top(list_); rc == 0; rc = d4skip(list_, 1))
      if (text::trim(d4fieldJ(list_, 1)->str()) == code) break;
    // Reads the table row under the cursor into the definition.
    def_->readTableRow();
  }
  testsupport::ScriptedSeam seam_;
  ui::ScopedSeam scoped_;
  Code4 code4_;
  Data4* list_ = nullptr;
  std::unique_ptr<diskTab> def_;
};

TEST_F(Settings, TheByUnitChecks) {
  const QString pageRows = QStringLiteral("一页过录表不能超过40行,不能少于1行");
  const QString rowBeyond = QStringLiteral("行号超过甲栏数目!");
  struct Case {
    // Rows per page must lie between 1 and 40, and the row must not pass the number of rows of the
    // chosen table.
    const char* table;  // C10101: 3 rows, its base table one row; A20101: 4 rows
    int rowsPerPage, row;
    bool fromBase;
    QString refusal;  // empty: accepted
  } cases[] = {
      {"C10101", 0, 1, false, pageRows},   {"C10101", 41, 1, false, pageRows},
      {"C10101", 40, 1, false, {}},        {"C10101", 1, 3, false, {}},
      {"C10101", 30, 4, false, rowBeyond}, {"C10101", 30, 1, true, {}},
      {"C10101", 30, 2, true, rowBeyond},  {"A20101", 30, 4, false, {}},
      {"A20101", 30, 5, false, rowBeyond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.table << " " << c.rowsPerPage << " " << c.row << " " << c.fromBase);
    onTable(c.table);
    seam_.events.clear();
    seam_.beeps = 0;
    TGuoLuInitForm d(nullptr);
    d.rowNumInput->setValue(c.rowsPerPage);
    d.whatRowInput->setValue(c.row);
    d.comTableItems[c.fromBase ? 1 : 0]->setChecked(true);
    // The first sort choice is expected back as sortMode 1, and fromBase as source 0.
    d.codeSortItems[0]->setChecked(true);
    d.haveBaseTotal->setChecked(true);
    d.show();
    // Calls the OK handler directly; a refusal shows one text and beeps once.
    d.OKButtonClick();
    if (c.refusal.isEmpty()) {
      EXPECT_TRUE(d.accepted());
      EXPECT_TRUE(seam_.events.empty());
      const auto s = d.settings();
      EXPECT_EQ((std::vector<int>{s.rowsPerPage, s.rowNumber, s.source, s.sortMode, s.totalsFlag}),
                (std::vector<int>{c.rowsPerPage, c.row, c.fromBase ? 0 : 1, 1, 1}));
    } else {
      EXPECT_FALSE(d.accepted());
      EXPECT_EQ(seam_.shownTexts(), QStringList{c.refusal});
      EXPECT_EQ(seam_.beeps, 1);
      // It does not close without accepted values.
      d.close();
      EXPECT_TRUE(d.isVisible());
    }
  }
}

TEST_F(Settings, TheDialogsStartWithTheirDefaults) {
  TGuoLuInitForm u(nullptr);
  EXPECT_EQ(u.rowNumInput->value(), 30);
  EXPECT_EQ(u.whatRowInput->value(), 1);
  EXPECT_EQ(u.whatRowInput->maximum(), 300);
  EXPECT_TRUE(u.comTableItems[0]->isChecked());
  EXPECT_TRUE(u.codeSortItems[2]->isChecked());
  EXPECT_FALSE(u.haveBaseTotal->isChecked());
  TGuQIInitForm q(nullptr);
  EXPECT_EQ(q.whatRowInput->maximum(), 999);
  EXPECT_TRUE(q.haveBaseTotal->isChecked());
}

TEST_F(Settings, TheByPeriodCheckReadsTheCurrentTableRow) {
  onTable("A20101");
  // Changed on A20101. OK reads the current row again, so C10101's check uses its own 3 rows, not
  // 99.
  def_->rowCount = 99;  // re-read by OK
  onTable("C10101");
  // Moves the list cursor to record 1 before the dialog opens.
  d4go(list_, 1);
  TGuQIInitForm d(nullptr);
  d.whatRowInput->setValue(4);
  d.show();
  d.OKButtonClick();
  EXPECT_FALSE(d.accepted());
  // Row 4 is past C10101's three rows.
  EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("行号超过甲栏数目!")});
  d.whatRowInput->setValue(3);
  d.haveBaseTotal->setChecked(false);
  d.OKButtonClick();
  ASSERT_TRUE(d.accepted());
  EXPECT_EQ(d.settings().rowNumber, 3);
  EXPECT_EQ(d.settings().totalsFlag, 0);
}

TEST(GuoluRows, ByPeriodRowsFollowTheFrequency) {
  // The rows per unit come from the table code's letter and the totals flag; with totals, C gives
  // 5 rows instead of 4.
  EXPECT_EQ(guoluPeriodRows("A20101", 0), 1);
  EXPECT_EQ(guoluPeriodRows("B10101", 1), 3);
  EXPECT_EQ(guoluPeriodRows("C10101", 1), 5);
  EXPECT_EQ(guoluPeriodRows("C10101", 0), 4);
  EXPECT_EQ(guoluPeriodRows("D10101", 0), 12);
  EXPECT_EQ(guoluPeriodRows("X10101", 1), 2);
}

// --- The year dialog -----------------------------------------------------------------

TEST_F(Guolu, TheYearListOffersTheBoxsYearsAndAnEmptyListGivesNothing) {
  // Two years in the box's YEAR.DBF.
  testsupport::writeDbf(box() + "YEAR.DBF", {{"YEAR", 'C', 4}}, {{"2001"}, {"2002"}});
  testsupport::whenModal<TYearForm>([](TYearForm* f) {
    EXPECT_EQ(f->ListBox->count(), 2);
    EXPECT_EQ(f->ListBox->item(0)->text(), QStringLiteral("2001年度"));
    EXPECT_EQ(f->ListBox->item(1)->text(), QStringLiteral("2002年度"));
    f->OKButton->click();
  });
  // OK with nothing else touched gives the first year.
  EXPECT_EQ(ShowYearForm(nullptr), "2001");
  testsupport::writeDbf(box() + "YEAR.DBF", {{"YEAR", 'C', 4}}, std::vector<std::vector<std::string>>{});
  testsupport::whenModal<TYearForm>([](TYearForm* f) {
    EXPECT_EQ(f->ListBox->count(), 0);
    f->OKButton->click();
  });
  // An empty list gives an empty year.
  EXPECT_EQ(ShowYearForm(nullptr), "");
  // And the control form sends nothing then.
  form_.chooseTranscriptionYear = [this] { return ShowYearForm(&form_); };
  testsupport::whenModal<TYearForm>([](TYearForm* f) { f->OKButton->click(); });
  const qsizetype before = server_.requests().size();
  form_.GuoLuButton->click();
  testsupport::spinEvents(50);
  EXPECT_EQ(server_.requests().size(), before);
  EXPECT_TRUE(form_.GuoLuButton->isEnabled());
}

}  // namespace
