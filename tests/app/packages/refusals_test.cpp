// What the package window offers, a build that fails, and damaged packages
// refused with every file of the receiving installation left as it was.
#include "packages_fixture.h"

#include "exchange/lzhuf/lzh_code_file.h"
#include "exchange/pack/pack_output.h"
#include "exchange/package/package_writer.h"
#include "support/pointer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace packagestest {
namespace {

std::vector<std::string> row(const package::TableListRow& r) {
  return {r.code, text::decode(r.name).toStdString(), text::decode(r.periodName).toStdString(), r.year, r.period};
}

TEST(PackageChoice, PeriodsOfferedByModeAndFlag) {
  Totals t(testsupport::sampleInstallation());
  const std::vector<testsupport::DbfField> one = {{"LN", 'N', 3, 0}};
  const std::vector<std::vector<std::string>> rec = {{"1"}};
  auto put = [&](const std::string& code, int p, const char* name, bool records) {
    testsupport::writeDbf(t.file(name, code, p), one, records ? rec : std::vector<std::vector<std::string>>{});
  };
  for (int p : {1, 2, 3, 4, 11}) put("D10101", p, "REPORT.DBF", true);
  for (int p : {1, 2, 3, 11}) setTabStat("D10101", p, statReportChecked, 1);
  d4top(t.tableList);
  const auto offered = package::offeredPeriods(package::PackMode::report, t.tableList, t.inst.root, "2002");
  std::vector<std::vector<std::string>> got;
  for (const auto& r : offered) got.push_back(row(r));
  const std::string name = text::decode(text::trim(offered.at(0).name)).toStdString();
  EXPECT_EQ(got, (std::vector<std::vector<std::string>>{{"D10101", name, "一月", "2002", "01"},
                                                          {"D10101", name, "二月", "2002", "02"},
                                                          {"D10101", name, "三月", "2002", "03"},
                                                          {"D10101", name, "十一", "2002", "11"}}));
  EXPECT_EQ(d4recNo(t.tableList), 1);  // the table list stays where it was

  // Base direct report: SDATA with records needs flag 5, whatever SDC holds;
  // without SDATA (or an empty one) SDC's records decide.
  put("D10101", 5, "SDATA.DBF", true);
  put("D10101", 5, "SDC.DBF", true);
  put("D10101", 6, "SDC.DBF", true);
  put("D10101", 7, "SDATA.DBF", false);
  put("D10101", 7, "SDC.DBF", true);
  put("D10101", 8, "SDATA.DBF", true);
  setTabStat("D10101", 8, statBaseChecked, 1);
  std::vector<std::string> periods;
  for (const auto& r : package::offeredPeriods(package::PackMode::baseDirect, t.tableList, t.inst.root, "2002"))
    periods.push_back(r.period);
  EXPECT_EQ(periods, (std::vector<std::string>{"06", "07", "08"}));
  EXPECT_STREQ(package::packPeriodName('A', 1), "全年报");
  EXPECT_EQ(package::packPeriodCount('F'), 0);
}

TEST(PackageBuild, AFailedBuildLeavesNoPackage) {
  Shared shared;
  const std::string pak = shared.path("2002REP.pak");
  writeBytes(pak, "an older package");
  LowerSite low;
  std::filesystem::remove(low.inst.root + "/BIN/REG.DBF");
  low.pack([&](package::TDataPackForm* f) {
    f->inputPath->setText(QString::fromStdString(pak));
    f->PackButton->click();
  }, false);
  EXPECT_EQ(low.seam.lastText(), QStringLiteral("单位注册信息还没有填好,不能打包!"));
  EXPECT_FALSE(std::filesystem::exists(pak));
}

// A path on a drive letter that no directory stands for is refused by both
// windows with a message naming the drive and the setting; nothing is built.
TEST(PackagePaths, AnUnmappedDriveIsRefusedNamingTheSetting) {
  Shared shared;
  std::string unmapped;
  {
    LowerSite low;
    bool stayed = false;
    low.pack([&](package::TDataPackForm* f) {
      EXPECT_EQ(f->inputPath->text(), QStringLiteral("A:\\2002REP.pak"));
      f->PackButton->click();
      stayed = f->isVisible();
      f->CloseButton->click();
    }, false);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(low.seam.shownTexts().size(), 1);
    unmapped = low.seam.lastText().toStdString();
    EXPECT_FALSE(std::filesystem::exists(low.inst.yearDir + "2002REP"));
  }
  const std::string ini = os::tuvoStandIniPath();
  for (const std::string& part : {std::string("A:"), std::string("[Drives]"), ini})
    EXPECT_NE(unmapped.find(part), std::string::npos) << unmapped;

  HigherSite high;
  receive::TUnpackReportForm form;
  ASSERT_EQ(form.Init(0), 1);
  EXPECT_EQ(form.inputPath->text(), QStringLiteral("A:\\2002REP.pak"));
  form.inputPath->setText(QStringLiteral("b:\\2002REP.pak"));
  EXPECT_EQ(form.ShowPackage(), 0);
  ASSERT_EQ(high.seam.shownTexts().size(), 1);
  const std::string told = high.seam.lastText().toStdString();
  for (const std::string& part : {std::string("B:"), std::string("[Drives]"), ini})
    EXPECT_NE(told.find(part), std::string::npos) << told;
}

// A package made by hand: the table list and the given data members under
// C10201 2002 02, the sender's unit code in the trailer.
void craft(const std::string& out, const std::string& workDir, const std::string& unitCode,
           const std::vector<std::pair<std::string, std::string>>& members) {
  const std::string list = workDir + "/CRAFT.DBF";
  ASSERT_TRUE(package::writeTableList(list, {{"C10201", gb("汇总测试季报"), gb("二季"), "2002", "02"}}));
  const std::string image = workDir + "/CRAFT.IMG";
  PackageWriter w(image);
  ASSERT_TRUE(w.create());
  packEntry e;
  e.memberName = package::tableListMember;
  ASSERT_EQ(w.addMember(e, list, false), PackageWriter::Added::added);
  for (const auto& [name, source] : members) {
    packEntry d{"C10201", "2002", "02", name, 0, 0, gb("汇总测试季报")};
    ASSERT_EQ(w.addMember(d, source), PackageWriter::Added::added);
  }
  packTrailer t;
  t.kind = package::kindText(package::Kind::standard);
  t.unitCode = unitCode;
  t.unitName = gb("下级统计站");
  ASSERT_TRUE(w.finish(t));
  ASSERT_EQ(lzhCodeFile(image, out, 'E'), 1);
}

TEST(PackageReceive, DamagedPackagesChangeNothing) {
  Shared shared;
  const std::string good = shared.path("GOOD.pak");
  std::string report, report1;
  {
    LowerSite low;
    low.packTo(good);
    report = low.file("REPORT.DBF");
    std::filesystem::copy_file(report, shared.path("REPORT.DBF"));
    std::filesystem::copy_file(low.file("REPORT1.DBF"), shared.path("REPORT1.DBF"));
  }
  HigherSite high;
  const std::string work = shared.path("");
  const std::string bytes = readBytes(good);
  std::string flipped = bytes;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
  testsupport::writeDbf(shared.path("WRONG.DBF"), {{"LN", 'N', 3, 0}, {"A1", 'N', 12, 2}, {"ZZ", 'N', 12, 2}},
                        std::vector<std::vector<std::string>>{{"1", "5", "6"}});

  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    int shown;  // 1 when the package shows and only the unpack refuses
    QString message;
  } cases[] = {
      {"truncated", [&](const std::string& p) { writeBytes(p, bytes.substr(0, bytes.size() / 2)); }, -1, {}},
      {"flipped byte", [&](const std::string& p) { writeBytes(p, flipped); }, -1, {}},
      {"member ../X.DBF",
       [&](const std::string& p) { craft(p, work, Lower, {{"MDATA.DBF", shared.path("REPORT.DBF")}, {"../X.DBF", shared.path("REPORT1.DBF")}}); },
       -1, QStringLiteral("数据包已损坏,不能解包!")},
      {"member of other fields",
       [&](const std::string& p) { craft(p, work, Lower, {{"MDATA.DBF", shared.path("WRONG.DBF")}, {"MDATA1.DBF", shared.path("REPORT1.DBF")}}); },
       0, QStringLiteral("数据包中表C10201第02期的MDATA.DBF与本单位的表结构不同,不能解包!")},
      {"unit code not a code",
       [&](const std::string& p) { craft(p, work, "../../ETC", {{"MDATA.DBF", shared.path("REPORT.DBF")}}); },
       0, QStringLiteral("单位代码不合法,不能接收数据!")},
  };
  const auto before = snapshot(high.inst.root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = shared.path("BAD.pak");
    c.make(p);
    high.seam.events.clear();
    EXPECT_EQ(high.receive(p), c.shown);
    if (!c.message.isNull()) {
      EXPECT_EQ(high.seam.lastText(), c.message);
    }
    EXPECT_FALSE(high.seam.shownTexts().contains(QStringLiteral("解包成功!")));
    // Refused before the sender's registration is asked about.
    EXPECT_EQ(high.seam.count(SeamEvent::Question), 0);
    EXPECT_EQ(snapshot(high.inst.root), before);
  }
  // A code of fewer than 9 characters is refused too.
  EXPECT_EQ(high.receive(good, QStringLiteral("1100")), 0);
  EXPECT_EQ(high.seam.lastText(), QStringLiteral("单位代码不足9位,请重新书写"));
  EXPECT_EQ(snapshot(high.inst.root), before);
  // Nine characters, one of them without a GB2312 form: not a code (it is
  // not short).
  EXPECT_EQ(high.receive(good, QStringLiteral("1100000\u20ac9")), 0);
  EXPECT_EQ(high.seam.lastText(), QStringLiteral("单位代码不合法,不能接收数据!"));
  EXPECT_EQ(snapshot(high.inst.root), before);
  // The good package goes in afterwards, under the code as edited.
  EXPECT_EQ(high.receive(good, QStringLiteral("110000009")), 1);
  EXPECT_EQ(rowsOf(high.file("MDATA1.DBF"), "110000009"), (Rows{{"3.75", ""}}));
  EXPECT_TRUE(rowsOf(high.file("MDATA.DBF"), Lower).empty());
}

// A showing that fails keeps the list of the package shown before, and the
// unpack takes that package, not the one that failed.
TEST(PackageReceive, UnpackAfterAFailedShowingTakesThePackageShown) {
  Shared shared;
  const std::string good = shared.path("GOOD.pak");
  { LowerSite().packTo(good); }
  HigherSite high;
  // Compressed, but no package inside.
  writeBytes(shared.path("JUNK.TXT"), std::string(300, 'x'));
  const std::string junk = shared.path("JUNK.pak");
  ASSERT_EQ(lzhCodeFile(shared.path("JUNK.TXT"), junk, 'E'), 1);
  receive::TUnpackReportForm form;
  ASSERT_EQ(form.Init(0), 1);
  form.inputPath->setText(QString::fromStdString(good));
  ASSERT_EQ(form.ShowPackage(), 1);
  const long listed = d4recCount(form.contentList());
  form.inputPath->setText(QString::fromStdString(junk));
  EXPECT_EQ(form.ShowPackage(), 0);
  EXPECT_EQ(d4recCount(form.contentList()), listed);
  EXPECT_EQ(form.unitCode->text(), QString::fromLatin1(Lower));
  high.seam.events.clear();
  form.UnpackButton->click();
  EXPECT_EQ(form.unpackDone, 1);
  EXPECT_EQ(high.seam.lastText(), QStringLiteral("解包成功!"));
  EXPECT_EQ(rowsOf(high.file("MDATA.DBF"), Lower).size(), 3u);
}

// The two edits of 数据接收 are checked every time they are left, whatever
// the text did before: a refused 单位代码 or 单位名称 left twice the same way
// is refused twice, and E.解包 clicked from it unpacks nothing. X.退出
// closes the window whatever the edits hold, asking nothing.
TEST(PackageReceive, TheUnitEditsAreCheckedOnEveryLeaveAndTheExitAsksNothing) {
  Shared shared;
  const std::string good = shared.path("GOOD.pak");
  { LowerSite().packTo(good); }
  const struct {
    const char* name;
    std::function<void(receive::TUnpackReportForm&, QLineEdit*)> leave;
  } ways[] = {
      {"Tab", [](receive::TUnpackReportForm&, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Tab); }},
      {"E.解包 by the mouse",
       [](receive::TUnpackReportForm& f, QLineEdit*) {
         testsupport::Pointer(f).click(f.UnpackButton->mapTo(&f, f.UnpackButton->rect().center()));
       }},
      {"E.解包 by its mnemonic",
       [](receive::TUnpackReportForm&, QLineEdit* e) {
         QTest::keyClick(e, Qt::Key_E, Qt::AltModifier);
         QTest::qWait(250);
       }},
  };
  const struct {
    const char* name;
    QLineEdit* receive::TUnpackReportForm::*edit;
    QString typed;
    QString message;
  } edits[] = {
      {"单位代码", &receive::TUnpackReportForm::unitCode, QStringLiteral("12"),
       QStringLiteral("单位代码不足9位,请重新书写")},
      {"单位名称", &receive::TUnpackReportForm::nameInput, QString(), QStringLiteral("单位名称不能为空!")},
  };
  for (const auto& edit : edits) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(edit.name) + ", " + way.name);
      HigherSite high;
      const auto before = snapshot(high.inst.root);
      receive::TUnpackReportForm form;
      ASSERT_EQ(form.Init(0), 1);
      form.inputPath->setText(QString::fromStdString(good));
      ASSERT_EQ(form.ShowPackage(), 1);
      form.show();
      form.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
      QLineEdit* e = form.*edit.edit;
      e->setFocus();
      e->selectAll();
      QTest::keyClick(e, Qt::Key_Delete);
      if (!edit.typed.isEmpty()) QTest::keyClicks(e, edit.typed);
      high.seam.events.clear();
      way.leave(form, e);
      way.leave(form, e);
      EXPECT_EQ(high.seam.shownTexts(), (QStringList{edit.message, edit.message}));
      EXPECT_TRUE(e->hasFocus());
      EXPECT_EQ(e->text(), edit.typed);
      EXPECT_EQ(form.unpackDone, 0);
      EXPECT_FALSE(form.UnpackButton->isDown());
      EXPECT_EQ(snapshot(high.inst.root), before);
      // The exit asks nothing, by the mouse or by Esc.
      high.seam.events.clear();
      if (edit.edit == &receive::TUnpackReportForm::unitCode)
        testsupport::Pointer(form).click(form.CloseButton->mapTo(&form, form.CloseButton->rect().center()));
      else
        QTest::keyClick(e, Qt::Key_Escape);
      EXPECT_FALSE(form.isVisible());
      EXPECT_TRUE(high.seam.shownTexts().isEmpty());
      EXPECT_EQ(snapshot(high.inst.root), before);
    }
  }
}

}  // namespace
}  // namespace packagestest
