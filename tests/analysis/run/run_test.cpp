// Running an analysis table: the run form opened by the control form sends
// the table's definition to the fake server (REMOTEGETFXDATA) and stores the
// answer as the table's Total.dbf; refused, damaged and lost answers leave
// the earlier result as it was.
#include "analysis/result/fx_view_form.h"
#include "analysis/run/fx_run_form.h"
#include "analysis/run/fx_set_form.h"
#include "data/grid/cb_grid.h"
#include "exchange/requests/request_support.h"
#include "data/system/process_values.h"
#include "platform/text/gb2312.h"
#include "support/fx_tables.h"
#include "support/fx_work_tree.h"
#include "support/tables/layout_builders.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

using namespace quelvora;
using namespace fxtest;
using testsupport::fileBytes;

using Rows = std::vector<std::vector<std::string>>;

class Run : public WorkTree {
 protected:
  // ZH0001 with three column items (settings in its row that the dialog
  // replaces) and JC0002 with one.
  void SetUp() override {
    WorkTree::SetUp();
    writeRegistry(Rows{{"ZH0001", text::gbLiteral("甲表"), "2", "1", "", "", "", "3", "", "12", "2", "0"},
                       {"JC0002", text::gbLiteral("乙表"), "1", "1", "", "", "", "1", "", "", "", ""}});
    testsupport::writeColItems(table("ZH0001"), 3);
    testsupport::writeColItems(table("JC0002"), 1);
  }
  std::string table(const std::string& tabNo) const { return box() + tabNo + "/"; }

  // Runs act in the run form opened by the control form's button; the form
  // is closed afterwards when it is still open.
  void withRunForm(const std::function<void(TFXRunForm*)>& act) {
    bool shown = false;
    testsupport::whenModal<TFXRunForm>([&](TFXRunForm* f) {
      shown = true;
      EXPECT_EQ(AnalysisMode, 1);
      act(f);
      if (f->isVisible()) f->CloseButton->click();
    });
    form_.FXRunButton->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(AnalysisMode, 0);
  }
  // "&G.提取数据" on the row, the settings dialog confirmed as it opens, and
  // the answer awaited.
  static void toRow(TFXRunForm* f, int row) {
    QTest::keyClick(f->grid, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 1; i < row; ++i) QTest::keyClick(f->grid, Qt::Key_Down);
  }
  void fetch(TFXRunForm* f, int row) {
    toRow(f, row);
    testsupport::whenModal<TFXSetForm>([](TFXSetForm* d) { d->OKButton->click(); });
    const qsizetype before = server_.requests().size();
    f->GetRemoteData->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.requests().size() > before; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return f->GetRemoteData->isEnabled(); }));
  }
  // The fields of the last request, after its function code.
  std::vector<std::string> lastRequest(std::string* code = nullptr) const {
    const QByteArray line = server_.requests().back();
    const qsizetype blank = line.indexOf(' ');
    if (code) *code = line.left(blank).toStdString();
    exchange::TMWBuffer b;
    b.LoadData(line.mid(blank + 1).chopped(2).toStdString());
    b.First();
    std::vector<std::string> out;
    for (int i = 0; i < b.GetFieldCount(); ++i) out.push_back(b.GetFieldBytes(i));
    return out;
  }
  // A good result for n items and rows.
  std::string result(int items, int rows) const {
    const std::string path = dir_.path().toStdString() + "/answer.dbf";
    testsupport::writeResultTable(path, items, rows);
    return fileBytes(path);
  }
  void answerWith(const std::string& total) { server_.answer("OK", testsupport::mwRecords({"1"}, &total)); }
};

TEST_F(Run, TheTableIsSentWithItsSettingsAndItsResultStored) {
  const std::string total = result(3, 4);
  answerWith(total);
  withRunForm([&](TFXRunForm* f) {
    ASSERT_EQ(f->grid->recCount(), 2);
    fetch(f, 1);
    EXPECT_EQ(seam_.lastText(), QStringLiteral("您可以浏览分析数据了!"));
  });
  std::string code;
  const auto sent = lastRequest(&code);
  EXPECT_EQ(code, "REMOTEGETFXDATA");
  ASSERT_EQ(sent.size(), 5u);  // no ROW.DBF
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
            (std::vector<std::string>{"demo", "ZH0001", "BOX1"}));
  EXPECT_EQ(sent[4], fileBytes(table("ZH0001") + "COL.DBF"));
  // The registry as sent already holds the dialog's defaults, not yet GETDATA.
  const std::string sentReg = dir_.path().toStdString() + "/sent.dbf";
  std::ofstream(sentReg, std::ios::binary) << sent[3];
  const auto reg = testsupport::peerRecords(sentReg);
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_EQ((std::vector<std::string>{reg[0][5], reg[0][9], reg[0][10], reg[0][11]}),
            (std::vector<std::string>{"", "30", "3", "1"}));

  EXPECT_EQ(fileBytes(table("ZH0001") + "Total.dbf"), total);
  const auto after = registry();
  EXPECT_EQ((std::vector<std::string>{after[0][5], after[0][9], after[0][10], after[0][11]}),
            (std::vector<std::string>{"1", "30", "3", "1"}));
  EXPECT_EQ(after[1][5], "");
}

TEST_F(Run, RowConditionsMakeASixthField) {
  std::ofstream(table("JC0002") + "ROW.DBF", std::ios::binary) << "ROWS";
  answerWith(result(1, 2));
  withRunForm([&](TFXRunForm* f) { fetch(f, 2); });
  const auto sent = lastRequest();
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[1], "JC0002");
  EXPECT_EQ(sent[5], "ROWS");
  EXPECT_EQ(registry()[1][5], "1");
}

TEST_F(Run, SettingsDialogStoresItsDefaultsWhateverTheRowHeld) {
  withRunForm([&](TFXRunForm* f) {
    f->grid->setRecNo();
    TFXSetForm d(f, f->registry());
    EXPECT_EQ(d.rowNumInput->value(), 30);
    EXPECT_EQ(d.rowNumInput->maximum(), kMaxPageRows);
    EXPECT_EQ(d.rowNumInput->minimum(), 1);
    EXPECT_TRUE(d.haveTotalRow->isChecked());
    EXPECT_TRUE(d.codeSortItems[2]->isChecked());
    d.OKButton->click();
    EXPECT_EQ(registry()[0][9], "30");  // written at once
    d.rowNumInput->setValue(7);
    d.haveTotalRow->setChecked(false);
    d.codeSortItems[0]->setChecked(true);
    d.SaveSettings();
  });
  const auto r = registry()[0];
  EXPECT_EQ((std::vector<std::string>{r[9], r[10], r[11]}), (std::vector<std::string>{"7", "1", "0"}));
}

// An answer that is refused or cannot be used keeps the earlier result and
// GETDATA, and says why.
TEST_F(Run, RefusedOrDamagedAnswersKeepTheEarlierResult) {
  const std::string earlier = result(3, 2);
  std::ofstream(table("ZH0001") + "Total.dbf", std::ios::binary) << earlier;
  const std::string wrongItems = result(2, 2);
  const std::string notDbf = "not a table at all";
  struct Case {
    QByteArray answer;
    QString shown;
  } cases[] = {
      {testsupport::mwRecords({"0", text::gbLiteral("数据源不存在!")}), QStringLiteral("数据源不存在!")},
      {testsupport::mwRecords({"1"}, &notDbf), QStringLiteral("它不是可以打开的数据库文件")},
      {testsupport::mwRecords({"1"}, &wrongItems), QStringLiteral("3个数值字段")},
      {testsupport::mwRecords({"1"}), QString::fromUtf8(exchange::requests::kMalformedAnswerText)},
      // A refusal without the server's text shows the empty text.
      {testsupport::mwRecords({"0"}), QString()},
  };
  withRunForm([&](TFXRunForm* f) {
    for (const auto& c : cases) {
      server_.answer("OK", c.answer);
      const std::size_t shownBefore = seam_.events.size();
      fetch(f, 1);
      ASSERT_EQ(seam_.events.size(), shownBefore + 1);
      if (c.shown.isEmpty()) {
        EXPECT_EQ(seam_.lastText(), QString());
      } else {
        EXPECT_TRUE(seam_.lastText().contains(c.shown)) << seam_.lastText().toStdString();
      }
      EXPECT_TRUE(f->ViewReport->isEnabled());
    }
  });
  EXPECT_EQ(fileBytes(table("ZH0001") + "Total.dbf"), earlier);
  EXPECT_EQ(registry()[0][5], "");
  // Nothing is left beside the result.
  int files = 0;
  for (const auto& e : fs::directory_iterator(table("ZH0001"))) files += e.is_regular_file();
  EXPECT_EQ(files, 2);  // COL.DBF, Total.dbf
}

// While the answer is outstanding the form stays open; the answer goes to
// the table that was sent even when the list has moved on.
TEST_F(Run, ClosingWaitsForTheAnswerWhichGoesToTheTableSent) {
  server_.silence();
  const std::string total = result(3, 2);
  withRunForm([&](TFXRunForm* f) {
    toRow(f, 1);
    testsupport::whenModal<TFXSetForm>([](TFXSetForm* d) { d->OKButton->click(); });
    f->GetRemoteData->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.requests().size() == 3; }));
    EXPECT_FALSE(f->GetRemoteData->isEnabled());
    EXPECT_FALSE(f->ViewReport->isEnabled());
    f->CloseButton->click();
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    toRow(f, 2);
    server_.sendNow("OK " + testsupport::mwRecords({"1"}, &total) + "\r\n");
    ASSERT_TRUE(testsupport::waitUntil([&] { return f->GetRemoteData->isEnabled(); }));
    f->CloseButton->click();
    EXPECT_FALSE(f->isVisible());
  });
  EXPECT_EQ(fileBytes(table("ZH0001") + "Total.dbf"), total);
  EXPECT_FALSE(fs::exists(table("JC0002") + "Total.dbf"));
  EXPECT_EQ(registry()[0][5], "1");
  EXPECT_EQ(registry()[1][5], "");
}

// The fetch takes the focus off "&G.提取数据" while it waits; the answer
// gives it back, so the next Return fetches again instead of closing the form.
TEST_F(Run, AfterTheAnswerTheFocusIsBackOnTheFetchButton) {
  answerWith(result(3, 2));
  answerWith(result(3, 2));
  withRunForm([&](TFXRunForm* f) {
    for (qsizetype sent : {3, 4}) {
      // (The form counts as active for QTest while its owner is.)
      f->activateWindow();
      ASSERT_TRUE(testsupport::waitUntil([&] { return f->isActiveWindow(); }));
      if (sent == 3) f->GetRemoteData->setFocus();
      testsupport::whenModal<TFXSetForm>([](TFXSetForm* d) { d->OKButton->click(); });
      QTest::keyClick(f->focusWidget(), Qt::Key_Return);
      ASSERT_TRUE(testsupport::waitUntil([&] { return server_.requests().size() == sent; }));
      ASSERT_TRUE(testsupport::waitUntil([&] { return f->GetRemoteData->isEnabled(); }));
      EXPECT_TRUE(f->isVisible());
      EXPECT_EQ(f->focusWidget(), f->GetRemoteData);
    }
  });
  EXPECT_EQ(seam_.shownTexts(), QStringList(2, QStringLiteral("您可以浏览分析数据了!")));
}

TEST_F(Run, ALostConnectionClosesTheForm) {
  server_.silence();
  withRunForm([&](TFXRunForm* f) {
    testsupport::whenModal<TFXSetForm>([](TFXSetForm* d) { d->OKButton->click(); });
    f->GetRemoteData->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.requests().size() == 3; }));
    server_.dropConnection();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f->isVisible(); }));
  });
  EXPECT_TRUE(seam_.shownTexts().contains(QStringLiteral("与服务器连接超时!")));
  EXPECT_FALSE(fs::exists(table("ZH0001") + "Total.dbf"));
  // The control form's own handler is back.
  EXPECT_TRUE(form_.AppSrvClient1->OnRequestDone != nullptr);
}

// What follows the column items' fields is the server's: a result with more
// fields is stored as it came.
TEST_F(Run, FieldsAfterTheColumnItemsAreAccepted) {
  const std::string path = dir_.path().toStdString() + "/wider.dbf";
  auto fields = testsupport::resultFields(3);
  fields.push_back({"NOTE", 'C', 20});
  fields.push_back({"A4", 'N', 14, 2});
  testsupport::writeDbf(path, fields, Rows{{"", "ROW1", "1", "1", "11", "12", "13", "x", "14"}});
  const std::string total = fileBytes(path);
  answerWith(total);
  withRunForm([&](TFXRunForm* f) { fetch(f, 1); });
  EXPECT_EQ(seam_.lastText(), QStringLiteral("您可以浏览分析数据了!"));
  EXPECT_EQ(fileBytes(table("ZH0001") + "Total.dbf"), total);
  EXPECT_EQ(registry()[0][5], "1");
}

// A request that cannot even be sent is a lost connection: the form closes.
TEST_F(Run, ASendThatFailsAtOnceClosesTheForm) {
  withRunForm([&](TFXRunForm* f) {
    form_.AppSrvClient1->SetPort(QStringLiteral("0"));
    testsupport::whenModal<TFXSetForm>([](TFXSetForm* d) { d->OKButton->click(); });
    f->GetRemoteData->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f->isVisible(); }));
    EXPECT_TRUE(f->GetRemoteData->isEnabled());
  });
  EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("与服务器连接超时!")});
  EXPECT_EQ(server_.requests().size(), 2);  // the log-on and the initialisation only
  EXPECT_FALSE(fs::exists(table("ZH0001") + "Total.dbf"));
}

// "&V.结果浏览" refuses a table never fetched and shows a fetched one.
TEST_F(Run, TheBrowserOpensOnTheFetchedTable) {
  testsupport::StandardLayoutSpec plan;
  plan.captions = {"ITEM1", "ITEM2", "ITEM3"};
  plan.rowNames = {"ROW"};
  ASSERT_TRUE(testsupport::writeLayoutFile(table("ZH0001") + "FORM.TAB", testsupport::standardLayout(plan)));
  answerWith(result(3, 45));
  bool browsed = false;
  withRunForm([&](TFXRunForm* f) {
    toRow(f, 2);
    f->ViewReport->click();
    EXPECT_EQ(seam_.lastText(), QStringLiteral("请先提取数据!"));
    fetch(f, 1);
    testsupport::whenModal<TFXViewForm>([&](TFXViewForm* v) {
      browsed = true;
      EXPECT_EQ(ResultViewMode, 1);
      EXPECT_EQ(v->unitInput->text(), QStringLiteral("第1分页"));
      v->BottomButtn->click();
      EXPECT_EQ(v->unitInput->text(), QStringLiteral("第2分页"));  // 30 rows a page
      v->CloseButton->click();
    });
    f->ViewReport->click();
  });
  EXPECT_TRUE(browsed);
  EXPECT_EQ(ResultViewMode, 0);
  EXPECT_EQ(testsupport::peerRecords(table("ZH0001") + "SELE.DBF").size(), 2u);
}

TEST_F(Run, AnEmptyRegistryFetchesNothing) {
  writeRegistry(Rows{});
  withRunForm([&](TFXRunForm* f) {
    f->GetRemoteData->click();
    testsupport::spinEvents(50);
  });
  EXPECT_EQ(server_.requests().size(), 2);
  EXPECT_TRUE(seam_.events.empty());
  EXPECT_EQ(seam_.beeps, 0);
}

}  // namespace
