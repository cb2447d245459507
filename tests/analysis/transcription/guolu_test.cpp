// Transcription tables: the control form's 固定过录表 opens the table list of
// the transcription year; by unit and by period a GETGUOLUDATA request goes
// to the fake server (answered from the demo installation by the stand-in's
// builder), its VTTAL.DBF and VMSELE.DBF are stored and shown in the
// table's own layout; unusable answers leave the earlier pair.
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
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

using namespace quelvora;
using namespace fxtest;
using testsupport::fileBytes;

// The demo installation the transcription answers are built from, written once.
const std::string& demoRoot() {
  static QTemporaryDir dir;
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
  static const std::string zip = [] {
    testsupport::ZipEntries keep;
    for (auto& e : testsupport::treeEntries(demoRoot() + "/2002", "2002/")) {
      const std::string& n = e.first;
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
  request.LoadData(line.mid(line.indexOf(' ') + 1).chopped(2).toStdString());
  request.First();
  return testsupport::getGuoluDataAnswer(demoYear(), request);
}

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
    form_.chooseTranscriptionYear = [] { return std::string("2002"); };
  }
  std::string work() const { return dir_.path().toStdString() + "/QZStat/Remote/"; }

  // Runs act in the transcription form that 固定过录表 opens; the form is
  // closed afterwards when it is still open.
  void withGuoluForm(const std::function<void(TGuoluForm*)>& act) {
    bool shown = false;
    server_.answer("OK", testsupport::mwRecords({"1", "2002"}, &guoluArchive()));
    testsupport::whenModal<TGuoluForm>([&](TGuoluForm* f) {
      shown = true;
      EXPECT_EQ(AnalysisMode, 0);
      act(f);
      if (f->isVisible()) f->CloseButton->click();
    });
    const qsizetype before = server_.requests().size();
    form_.GuoLuButton->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown && server_.requests().size() > before && !form_.AppSrvClient1->Pending(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(CurDiskTab, nullptr);
    // The control form's own handler is back.
    EXPECT_TRUE(form_.AppSrvClient1->OnRequestDone != nullptr);
  }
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
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.requests().size() > before; }));
  }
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
    ASSERT_TRUE(testsupport::waitUntil([&] { return f->outstandingKind() == 0 && f->UnitButton->isEnabled(); }));
  }
  void answerFromStandIn() {
    server_.responder = [](const QByteArray& line) { return standInAnswer(line); };
  }
  std::vector<std::vector<std::string>> vttal() const { return testsupport::peerRecords(work() + "VTTAL.DBF"); }
  std::vector<std::vector<std::string>> vmsele() const { return testsupport::peerRecords(work() + "VMSELE.DBF"); }
};

// --- The requests ---------------------------------------------------------------

TEST_F(Guolu, BothKindsSendTheirFieldsAsTheServerExpectsThem) {
  withGuoluForm([&](TGuoluForm* f) {
    ASSERT_EQ(f->grid->recCount(), 2);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("固定过路表"));
    // C10101, quarterly: 全年总计 is entry 0, 一季度 entry 1.
    server_.answer("OK", testsupport::mwRecords({"0", "x"}));
    byUnit(f, 1, UnitChoice{25, 2, false, true}, 1);
    answered(f);
    server_.answer("OK", testsupport::mwRecords({"0", "x"}));
    byUnit(f, 1, UnitChoice{30, 1, false, false}, 0);
    answered(f);
    server_.answer("OK", testsupport::mwRecords({"0", "x"}));
    byPeriod(f, 1, 3, false);
    answered(f);
  });
  const auto& r = server_.requests();
  ASSERT_EQ(r.size(), 6);
  EXPECT_EQ(r.at(3), QByteArray("GETGUOLUDATA \x7F\x12\x14" "demo\x12" "C10101\x12" "25\x12" "2\x12" "1\x12" "3\x12"
                                "1\x12" "1\x12" "BOX1\x12" "2002\x12" "\x14\x14\r\n"));
  EXPECT_EQ(r.at(4), QByteArray("GETGUOLUDATA \x7F\x12\x14" "demo\x12" "C10101\x12" "30\x12" "1\x12" "1\x12" "3\x12"
                                "0\x12" "0\x12" "BOX1\x12" "2002\x12" "\x14\x14\r\n"));
  EXPECT_EQ(r.at(5), QByteArray("GETGUOLUDATA \x7F\x12\x14" "demo\x12" "QI\x12" "C10101\x12" "3\x12" "0\x12"
                                "BOX1\x12" "2002\x12" "\x14\x14\r\n"));
}

TEST_F(Guolu, AnAnnualTableAsksNoPeriodAndSendsOne) {
  withGuoluForm([&](TGuoluForm* f) {
    server_.answer("OK", testsupport::mwRecords({"0", "x"}));
    byUnit(f, 2, UnitChoice{});  // no period dialog registered: one would block the test
    answered(f);
  });
  EXPECT_EQ(server_.requests().back(),
            QByteArray("GETGUOLUDATA \x7F\x12\x14" "demo\x12" "A20101\x12" "30\x12" "1\x12" "1\x12" "3\x12"
                       "0\x12" "1\x12" "BOX1\x12" "2002\x12" "\x14\x14\r\n"));
}

TEST_F(Guolu, AMonthlyTableOffersTheYearAndTwelveMonths) {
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
      EXPECT_EQ(ViewRowCount, 3);
      EXPECT_EQ(BaseTableMode, 1);  // from the base table
      ASSERT_NE(curKnl, nullptr);
      EXPECT_EQ(curKnl->rowsPerUnit, 3);
      EXPECT_EQ(v->unitInput->text(), QStringLiteral("第1页"));
      ASSERT_NE(CurCBETAB, nullptr);
      const auto shown = boxes(CurCBETAB);
      const auto label = std::find_if(shown.begin(), shown.end(), [](auto& b) { return !b.second && b.first.starts_with(text::gbLiteral("甲 栏: ")); });
      ASSERT_NE(label, shown.end());
      EXPECT_EQ(label->first, text::gbLiteral("甲 栏: 合计"));
      int below = 0;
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
  EXPECT_EQ(ResultViewMode, 0);
  // Four base units on pages of three: two pages, the second padded.
  const auto pages = vmsele();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1][1], "第2页");
  const auto rows = vttal();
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
        EXPECT_EQ(ViewRowCount, totals ? 5 : 4);
        EXPECT_EQ(BaseTableMode, 1);
        EXPECT_EQ(curKnl->rowsPerUnit, totals ? 5 : 4);
        EXPECT_FALSE(v->unitInput->text().isEmpty());  // the first unit's name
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
    ASSERT_EQ(units.size(), 4u);  // the base units, one page each
    EXPECT_EQ(vttal().size(), units.size() * (totals ? 5 : 4));
    EXPECT_EQ(vttal()[0][1], totals ? "全年总计" : "一季度");
  }
}

TEST_F(Guolu, AnEmptyAnswerSaysTheUnitsAreIncompleteAndShowsNoView) {
  // A pair without pages and rows.
  const std::string empty = dir_.path().toStdString() + "/e/";
  fs::create_directories(empty);
  testsupport::writeDbf(empty + "VMSELE.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}}, std::vector<std::vector<std::string>>{});
  testsupport::writeDbf(empty + "VTTAL.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"LN", 'N', 6}, {"UNIT", 'C', 9}, {"A1", 'N', 10}},
                        std::vector<std::vector<std::string>>{});
  const std::string a = fileBytes(empty + "VTTAL.DBF"), b = fileBytes(empty + "VMSELE.DBF");
  exchange::TMWBuffer buf;
  buf.SetDataBufferSize(256);
  buf.SetAutoExpand(256);
  buf.Rewrite();
  buf.WriteFields(true, std::vector<exchange::MWValue>{exchange::MWValue(std::string("1"))});
  buf.AppendBinaryField(exchange::mwBlob, a);
  buf.AppendBinaryField(exchange::mwBlob, b);
  withGuoluForm([&](TGuoluForm* f) {
    server_.answer("OK", QByteArray::fromStdString(std::string(buf.Payload())));
    byUnit(f, 2, UnitChoice{});
    answered(f);
    EXPECT_TRUE(seam_.shownTexts().contains(QStringLiteral("填报单位信息不完整!")));
  });
}

// --- Unusable answers ---------------------------------------------------------------

TEST_F(Guolu, RefusedDamagedAndLostAnswersLeaveTheEarlierPair) {
  answerFromStandIn();
  withGuoluForm([&](TGuoluForm* f) {
    testsupport::whenModal<TGuoluViewForm>([](TGuoluViewForm* v) { v->CloseButton->click(); });
    byUnit(f, 2, UnitChoice{});
    answered(f);
  });
  server_.responder = nullptr;
  const std::string earlierRows = fileBytes(work() + "VTTAL.DBF");
  const std::string earlierPages = fileBytes(work() + "VMSELE.DBF");
  ASSERT_FALSE(earlierRows.empty());

  // A pair that does not fit: one page too many for its rows.
  const std::string wrong = dir_.path().toStdString() + "/w/";
  fs::create_directories(wrong);
  testsupport::writeDbf(wrong + "VMSELE.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}},
                        std::vector<std::vector<std::string>>{{"100000001", "P1"}, {"100000002", "P2"}});
  testsupport::writeDbf(wrong + "VTTAL.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"LN", 'N', 6}, {"UNIT", 'C', 9}, {"A1", 'N', 10}},
                        std::vector<std::vector<std::string>>{{"100000001", "U", "1", "", "5"}});
  testsupport::writeDbf(wrong + "NOKEY.DBF", {{"XX01", 'C', 9}, {"XX02", 'C', 40}}, std::vector<std::vector<std::string>>{{"1", "P"}});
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
      if (c.answer.isEmpty()) server_.closeConnection();
      else server_.answer("OK", c.answer);
      byUnit(f, 2, UnitChoice{});
      answered(f);
      EXPECT_TRUE(seam_.lastText().contains(c.shown)) << seam_.lastText().toStdString();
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
    server_.silence();
    byPeriod(f, 1, 1, true);
    EXPECT_EQ(f->outstandingKind(), 2);
    EXPECT_FALSE(f->UnitButton->isEnabled());
    EXPECT_FALSE(f->QiButton->isEnabled());
    f->QiButtonClick();
    f->UnitButtonClick();  // no dialog, no request
    f->CloseButton->click();
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    testsupport::spinEvents(50);
    EXPECT_EQ(server_.requests().size(), 4);
    testsupport::whenModal<TGuoluQIViewForm>([&](TGuoluQIViewForm* v) {
      viewed = true;
      EXPECT_EQ(v->rowNumber, 1);
      EXPECT_EQ(ViewRowCount, 5);
      v->CloseButton->click();
    });
    server_.sendNow(standInAnswer(server_.requests().back()));
    answered(f);
  });
  EXPECT_TRUE(viewed);
}

// --- The set-up dialogs -----------------------------------------------------------

class Settings : public ::testing::Test {
 protected:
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
    for (int rc = d4top(list_); rc == 0; rc = d4skip(list_, 1))
      if (text::trim(d4fieldJ(list_, 1)->str()) == code) break;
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
    d.codeSortItems[0]->setChecked(true);
    d.haveBaseTotal->setChecked(true);
    d.show();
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
  def_->rowCount = 99;  // re-read by OK
  onTable("C10101");
  d4go(list_, 1);
  TGuQIInitForm d(nullptr);
  d.whatRowInput->setValue(4);
  d.show();
  d.OKButtonClick();
  EXPECT_FALSE(d.accepted());
  EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("行号超过甲栏数目!")});
  d.whatRowInput->setValue(3);
  d.haveBaseTotal->setChecked(false);
  d.OKButtonClick();
  ASSERT_TRUE(d.accepted());
  EXPECT_EQ(d.settings().rowNumber, 3);
  EXPECT_EQ(d.settings().totalsFlag, 0);
}

TEST(GuoluRows, ByPeriodRowsFollowTheFrequency) {
  EXPECT_EQ(guoluPeriodRows("A20101", 0), 1);
  EXPECT_EQ(guoluPeriodRows("B10101", 1), 3);
  EXPECT_EQ(guoluPeriodRows("C10101", 1), 5);
  EXPECT_EQ(guoluPeriodRows("C10101", 0), 4);
  EXPECT_EQ(guoluPeriodRows("D10101", 0), 12);
  EXPECT_EQ(guoluPeriodRows("X10101", 1), 2);
}

// --- The year dialog -----------------------------------------------------------------

TEST_F(Guolu, TheYearListOffersTheBoxsYearsAndAnEmptyListGivesNothing) {
  testsupport::writeDbf(box() + "YEAR.DBF", {{"YEAR", 'C', 4}}, {{"2001"}, {"2002"}});
  testsupport::whenModal<TYearForm>([](TYearForm* f) {
    EXPECT_EQ(f->ListBox->count(), 2);
    EXPECT_EQ(f->ListBox->item(0)->text(), QStringLiteral("2001年度"));
    EXPECT_EQ(f->ListBox->item(1)->text(), QStringLiteral("2002年度"));
    f->OKButton->click();
  });
  EXPECT_EQ(ShowYearForm(nullptr), "2001");
  testsupport::writeDbf(box() + "YEAR.DBF", {{"YEAR", 'C', 4}}, std::vector<std::vector<std::string>>{});
  testsupport::whenModal<TYearForm>([](TYearForm* f) {
    EXPECT_EQ(f->ListBox->count(), 0);
    f->OKButton->click();
  });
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
