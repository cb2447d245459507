// The yearly report: folding chosen periods into the period directory "00"
// by each column's year-fold kind, the unit lists, the failures that leave
// the earlier yearly files alone, the two windows of mode "Y" and the check
// of the yearly totals window.
#include "year_fixture.h"

#include "app/check_view/not_equ_view.h"
#include "app/input/unit_status.h"
#include "data/formula/error4.h"

#include <cstring>
#include <set>

namespace {

using namespace yeartest;

TEST(YearFold, ColumnsFoldByTheirKind) {
  // Quarter q holds 10 q in every column of both rows of U1.
  struct Case {
    const char* what;
    int source;  // 0 base, 1 comprehensive, 2 totals
    std::vector<int> periods;
    Rows expected;  // the yearly records as the peer reads them
  } cases[] = {
      {"four quarters", 0, {1, 2, 3, 4}, {{U1, "1", "40", "25", "100"}, {U1, "2", "40", "25", "100"}}},
      {"quarters 1 and 3", 0, {1, 3}, {{U1, "1", "30", "20", "40"}, {U1, "2", "30", "20", "40"}}},
      {"comprehensive", 1, {1, 2, 3, 4}, {{U1, "1", "40", "25", "100"}, {U1, "2", "40", "25", "100"}}},
      {"totals numbered 1..n", 2, {1, 2, 3, 4}, {{"1", "40", "25", "100"}, {"2", "40", "25", "100"}}},
  };
  for (const Case& c : cases) {
    Year y;
    const zemb::YearSource& s = zemb::yearSources()[static_cast<std::size_t>(c.source)];
    for (int q = 1; q <= 4; ++q)
      y.data(q, s.sourceName, s.totals ? nullptr : s.keyField, {{U1, same(std::to_string(10 * q))}});
    ASSERT_EQ(y.fold(c.source, c.periods), 1) << c.what;
    EXPECT_EQ(testsupport::peerRecords(y.file(0, s.sourceName)), c.expected) << c.what;
    // The totals get no unit list; the base list names U1 from the register.
    if (s.totals) {
      EXPECT_FALSE(std::filesystem::exists(y.file(0, "SSELE.DBF")) || std::filesystem::exists(y.file(0, "MSELE.DBF")));
    }
    if (c.source == 0) {
      EXPECT_EQ(testsupport::peerRecords(y.file(0, "SSELE.DBF")), (Rows{{U1, "一厂", "2"}}));
    }
    EXPECT_EQ(y.seam.events.size(), 0u) << c.what;
  }
}

TEST(YearFold, AUnitMissingFromSomePeriodsGetsItsOwnRows) {
  Year y;
  // All four quarter files exist. U2 has rows in quarter 2 only; U3 (not in
  // the register) in quarters 2 and 3, so not in the last chosen period.
  const char* U3 = "000000003";
  for (int q = 1; q <= 4; ++q) {
    std::map<std::string, Rows> units{{U1, same(std::to_string(10 * q))}};
    if (q == 2) units[U2] = {{"7", "8", "9"}, {"1", "2", "3"}};
    if (q == 2) units[U3] = {{"7", "8", "9"}, {"1", "2", "3"}};
    if (q == 3) units[U3] = {{"3", "4", "5"}, {"5", "6", "7"}};
    y.data(q, "SDATA.DBF", "SA01", units);
  }
  ASSERT_EQ(y.fold(0, {1, 2, 3, 4}), 1);
  // Their sums hold their own quarters' values; the mean and the last value
  // are taken over the periods where the unit has rows.
  EXPECT_EQ(testsupport::peerRecords(y.file(0, "SDATA.DBF")),
            (Rows{{U1, "1", "40", "25", "100"},
                  {U1, "2", "40", "25", "100"},
                  {U2, "1", "7", "8", "9"},
                  {U2, "2", "1", "2", "3"},
                  {U3, "1", "3", "6", "14"},
                  {U3, "2", "5", "4", "10"}}));
  // A unit the register lacks is folded but not listed.
  EXPECT_EQ(testsupport::peerRecords(y.file(0, "SSELE.DBF")), (Rows{{U1, "一厂", "2"}, {U2, "二厂", "2"}}));
}

TEST(YearFold, AMissingLastPeriodFileMakesLastValuesZero) {
  Year y;
  for (int q = 1; q <= 3; ++q) y.data(q, "SDATA.DBF", "SA01", {{U1, same(std::to_string(10 * q))}});
  ASSERT_EQ(y.fold(0, {1, 2, 3, 4}), 1);
  EXPECT_EQ(testsupport::peerRecords(y.file(0, "SDATA.DBF")),
            (Rows{{U1, "1", "0", "15", "60"}, {U1, "2", "0", "15", "60"}}));
}

TEST(YearFold, ThePseudoUnitIsFoldedButNotListed) {
  Year y;
  for (int q = 1; q <= 2; ++q)
    y.data(q, "MDATA.DBF", "MA01", {{C1, same("1")}, {Pseudo, same(std::to_string(q))}});
  ASSERT_EQ(y.fold(1, {1, 2}), 1);
  const Rows data = testsupport::peerRecords(y.file(0, "MDATA.DBF"));
  ASSERT_EQ(data.size(), 4u);
  EXPECT_EQ(data[2], (std::vector<std::string>{Pseudo, "1", "2", "1.5", "3"}));
  EXPECT_EQ(testsupport::peerRecords(y.file(0, "MSELE.DBF")), (Rows{{C1, "东区", "1", "2"}}));
}

TEST(YearFold, ItemsAreSummedWhateverTheColumnsKind) {
  Year y;
  const std::vector<DbfField> itemFields = {{"RS", 'N', 10, 2}, {"BZ", 'C', 10, 0}};
  for (int q = 1; q <= 4; ++q) {
    y.data(q, "SDATA.DBF", "SA01", {{U1, same("1")}});
    testsupport::writeDbf(y.file(q, "SDATA1.DBF"), {{"SA01", 'C', 9, 0}, itemFields[0], itemFields[1]},
                          Rows{{U1, std::to_string(q), q == 1 ? "" : "Li"}, {U2, "5", ""}});
    testsupport::writeDbf(y.file(q, "TOTAL1.DBF"), itemFields, Rows{{std::to_string(q), "Wang"}, {"100", ""}});
    y.data(q, "TOTAL.DBF", nullptr, {{"", same("1")}});
  }
  ASSERT_EQ(y.fold(0, {1, 2, 3, 4}), 1);
  EXPECT_EQ(testsupport::peerRecords(y.file(0, "SDATA1.DBF")), (Rows{{U1, "10", "Li"}, {U2, "20", ""}}));
  ASSERT_EQ(y.fold(2, {2, 3}), 1) << y.seam.lastText().toStdString();
  // The totals' items: the first item record of each chosen period.
  EXPECT_EQ(testsupport::peerRecords(y.file(0, "TOTAL1.DBF")), (Rows{{"5", "Wang"}}));
}

// A period whose data file is missing while its item file is there still
// brings its items: quarter 2 has only SDATA1.DBF.
TEST(YearFold, ItemsOfAPeriodWithoutItsDataFileAreFolded) {
  Year y;
  for (int q = 1; q <= 4; ++q) {
    if (q != 2) y.data(q, "SDATA.DBF", "SA01", {{U1, same("1")}});
    testsupport::writeDbf(y.file(q, "SDATA1.DBF"), {{"SA01", 'C', 9, 0}, {"RS", 'N', 10, 2}, {"BZ", 'C', 10, 0}},
                          Rows{{U1, std::to_string(q) + ".25", ""}});
  }
  ASSERT_EQ(y.fold(0, {1, 2, 3, 4}), 1);
  EXPECT_EQ(testsupport::peerRecords(y.file(0, "SDATA1.DBF")), (Rows{{U1, "11", ""}}));
  EXPECT_EQ(testsupport::peerRecords(y.file(0, "SDATA.DBF")),
            (Rows{{U1, "1", "1", "0.75", "3"}, {U1, "2", "1", "0.75", "3"}}));
}

// Puts text, right-justified, into a field of a record as another program
// may have written it.
void writeCell(const std::string& path, long rec, const char* field, const std::string& text) {
  Code4 settings;
  Data4* data = d4open(settings, path.c_str());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(d4go(data, rec), 0);
  Field4* f = d4field(data, field);
  ASSERT_NE(f, nullptr);
  const std::string padded = std::string(static_cast<std::size_t>(f->len()) - text.size(), ' ') + text;
  std::memcpy(d4record(data) + f->offset(), padded.data(), padded.size());
  d4changed(data, 1);
  ASSERT_EQ(d4close(data), 0);
}

// Cells in other forms than the engine's own read as decimal numbers (a '+',
// more decimals rounded half away from zero, no number at all, what follows
// the number ignored); the yearly files, built with their records gathered
// in memory, are the files written record by record, byte for byte.
TEST(YearFold, CellsOfAnyFormFoldAndBulkFilesMatchRecordByRecord) {
  std::map<std::string, std::string> files[2];
  for (int bulk : {1, 0}) {
    d4allowBulkAppend(bulk != 0);
    Year y;
    const char* summed[] = {"+1.5", "2.255", "abc", "1e3"};  // 1.50 + 2.26 + 0 + 1.00
    for (int q = 1; q <= 4; ++q) {
      y.data(q, "SDATA.DBF", "SA01", {{U1, same(std::to_string(10 * q))}, {U2, same("1.25")}});
      writeCell(y.file(q, "SDATA.DBF"), 1, "A3", summed[q - 1]);  // U1, row 1
    }
    ASSERT_EQ(y.fold(0, {1, 2, 3, 4}), 1);
    EXPECT_EQ(testsupport::peerRecords(y.file(0, "SDATA.DBF")),
              (Rows{{U1, "1", "40", "25", "4.76"},
                    {U1, "2", "40", "25", "100"},
                    {U2, "1", "1.25", "1.25", "5"},
                    {U2, "2", "1.25", "1.25", "5"}}));
    for (const char* name : {"SDATA.DBF", "SSELE.DBF"}) files[bulk][name] = bytesOf(y.file(0, name));
  }
  d4allowBulkAppend(true);
  for (const auto& [name, bytes] : files[0]) {
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(files[1][name] == bytes) << name;
  }
}

TEST(YearFold, AFailedFoldLeavesTheEarlierYearlyFiles) {
  struct Case {
    const char* what;
    std::function<void(Year&)> spoil;
    const char* says;
  } cases[] = {
      {"a sum too wide for its field",
       [](Year& y) {
         for (int q = 1; q <= 4; ++q) y.data(q, "SDATA.DBF", "SA01", {{U1, same("900000000")}});
       },
       "超出了字段宽度"},
      {"a period file that cannot be read",
       [](Year& y) {
         std::ofstream(y.file(3, "SDATA.DBF"), std::ios::binary | std::ios::trunc) << "not a table";
       },
       "不能读取"},
      {"a yearly file marked read-only",
       [](Year& y) {
         std::filesystem::permissions(y.file(0, "SSELE.DBF"), std::filesystem::perms::owner_read |
                                                                  std::filesystem::perms::group_read);
       },
       "不能写入"},
  };
  // The engine's own box would show as well, as in the program.
  error4install();
  for (const Case& c : cases) {
    Year y;
    for (int q = 1; q <= 4; ++q) y.data(q, "SDATA.DBF", "SA01", {{U1, same("1")}});
    ASSERT_EQ(y.fold(0, {1, 2, 3, 4}), 1);
    const std::string data = bytesOf(y.file(0, "SDATA.DBF"));
    const std::string list = bytesOf(y.file(0, "SSELE.DBF"));
    c.spoil(y);
    y.seam.events.clear();
    EXPECT_EQ(y.fold(0, {1, 2, 3, 4}), 0) << c.what;
    // One failure, one box.
    EXPECT_EQ(y.seam.events.size(), 1u) << c.what;
    EXPECT_EQ(bytesOf(y.file(0, "SDATA.DBF")), data) << c.what;
    EXPECT_EQ(bytesOf(y.file(0, "SSELE.DBF")), list) << c.what;
    ASSERT_FALSE(y.seam.events.empty()) << c.what;
    EXPECT_TRUE(y.seam.lastText().contains(QString::fromUtf8(c.says))) << y.seam.lastText().toStdString();
    EXPECT_TRUE(y.seam.lastText().contains(QStringLiteral("原有年报数据未改变"))) << c.what;
    // Nothing is left beside the yearly files.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(y.inst.periodDir(T, 0))) ++files;
    EXPECT_EQ(files, 3) << c.what;  // the data, the items, the unit list
  }
  dbf::setErrorReporter({});
}

TEST(YearFold, WithoutTheYearlyDirectoryNothingIsWritten) {
  Year y;
  y.data(1, "SDATA.DBF", "SA01", {{U1, same("1")}});
  std::filesystem::remove_all(y.inst.periodDir(T, 0));
  EXPECT_EQ(y.fold(0, {1}), 0);
  EXPECT_FALSE(std::filesystem::exists(y.inst.periodDir(T, 0)));
  // Said once, in the yearly report's words.
  ASSERT_EQ(y.seam.events.size(), 1u);
  EXPECT_TRUE(y.seam.lastText().startsWith(QStringLiteral("年报目录"))) << y.seam.lastText().toStdString();
  EXPECT_TRUE(y.seam.lastText().endsWith(QStringLiteral("原有年报数据未改变!"))) << y.seam.lastText().toStdString();
  EXPECT_EQ(y.fold(0, {}), 0);
  EXPECT_EQ(y.seam.events.size(), 1u);
}

// ---- the windows of mode "Y" on the demo installation ----

struct Demo {
  QTemporaryDir tmp;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", tmp.path().toStdString()};
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  std::string root = (tmp.path() + "/demo").toStdString();
  Demo() {
    EXPECT_TRUE(testsupport::writeDemoInstallation(root));
    EXPECT_TRUE(os::setInstPath(root));
  }
};

// A click on a button's indicator or face: near its left end, where a check
// box's box lies.
void click(QWidget& window, QWidget* target) {
  testsupport::Pointer(window).click(target->mapTo(&window, QPoint(8, target->height() / 2)));
}

TEST(YearWindows, TheSetFormFoldsTheCheckedQuartersAndOpensTheYearlyWindow) {
  Demo d;
  zemb::TYearReportForm form;
  ASSERT_TRUE(form.prepare());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("浏览年报数据"));
  form.show();
  ASSERT_TRUE(form.tableGrid);
  // Every column of the table list is in view, as in the main window.
  int columns = 0;
  for (int c = 0; c < form.tableGrid->ColCount(); ++c)
    columns += form.tableGrid->GetColWidths(c) + form.tableGrid->LineWidth();
  EXPECT_LE(columns, form.tableGrid->viewport()->width());
  // The demo's first table is the quarterly C10101.
  bool setShown = false, yearlyShown = false;
  testsupport::whenModal<zemb::TYearReportSetForm>([&](zemb::TYearReportSetForm* s) {
    setShown = true;
    EXPECT_EQ(s->windowTitle(), QStringLiteral("伪年报设置"));
    EXPECT_TRUE(s->sources[1]->isChecked());
    ASSERT_EQ(s->periods.size(), 4u);
    // The four quarters stand in three columns, each box shown whole.
    std::set<int> columns;
    for (QCheckBox* c : s->periods) {
      EXPECT_TRUE(c->isChecked());
      columns.insert(c->x());
      EXPECT_GE(c->width(), c->sizeHint().width());
    }
    EXPECT_EQ(columns.size(), 3u);
    click(*s, s->sources[0]);
    click(*s, s->periods[1]);
    click(*s, s->periods[3]);
    EXPECT_EQ(s->chosenPeriods(), (std::vector<int>{1, 3}));
    testsupport::whenModal<zemb::TInputWindow>([&](zemb::TInputWindow* w) {
      yearlyShown = true;
      w->close();
    });
    click(*s, s->OKButton);
  });
  click(form, form.ViewButton);
  EXPECT_TRUE(setShown);
  EXPECT_TRUE(yearlyShown);
  // Period 1 lists the demo's four base units; period 3 has no data.
  const std::string year = d.root + "/2002/C10101/00/";
  EXPECT_EQ(testsupport::peerRecords(year + "SSELE.DBF").size(), 4u);
  EXPECT_EQ(testsupport::peerRecords(year + "SDATA.DBF").size(), 4u);
  EXPECT_EQ(d.seam.count(testsupport::SeamEvent::Information), 0) << d.seam.lastText().toUtf8().toStdString();
}

TEST(YearWindows, NoCheckedPeriodOrCancelFoldsNothing) {
  Demo d;
  zemb::TYearReportForm form;
  ASSERT_TRUE(form.prepare());
  form.show();
  for (bool cancel : {false, true}) {
    testsupport::whenModal<zemb::TYearReportSetForm>([&](zemb::TYearReportSetForm* s) {
      if (cancel) return click(*s, s->CancelButton);
      for (QCheckBox* c : s->periods) click(*s, c);
      click(*s, s->OKButton);
    });
    click(form, form.ViewButton);
    EXPECT_FALSE(std::filesystem::exists(d.root + "/2002/C10101/00/MDATA.DBF"));
  }
  EXPECT_EQ(d.seam.events.size(), 0u);
}

}  // namespace

namespace {

// Puts a value into every numeric field from field `first` on of every row.
void fillNumbers(const std::string& path, int first, double value) {
  Code4 s;
  Data4* d = d4open(s, path.c_str());
  ASSERT_TRUE(d) << path;
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
    for (int j = first; j <= d4numFields(d); ++j)
      if (d4fieldJ(d, j)->type() == 'N') d4fieldJ(d, j)->assignDouble(value);
  d4close(d);
}

// The totals of a period, made from the unit data file's rows of its first
// unit (the unit code left out).
void writeTotals(const std::string& mdata, const std::string& total) {
  Code4 s;
  s.safety = 0;
  Data4* from = d4open(s, mdata.c_str());
  ASSERT_TRUE(from);
  Field4info fields;
  for (int j = 2; j <= d4numFields(from); ++j) fields.add(*d4fieldJ(from, j));
  Data4* to = d4create(s, total.c_str(), fields);
  ASSERT_TRUE(to);
  const std::string first = d4top(from) == 0 ? d4fieldJ(from, 1)->str() : std::string();
  for (int rc = d4top(from); rc == 0 && d4fieldJ(from, 1)->str() == first; rc = d4skip(from, 1)) {
    d4appendStart(to, 0);
    d4blank(to);
    for (int j = 2; j <= d4numFields(from); ++j) d4fieldJ(to, j - 1)->assignField(*d4fieldJ(from, j));
    d4append(to);
  }
  d4close(to);
  d4close(from);
}

std::map<std::string, std::string> filesOf(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out[e.path().filename().string()] = bytesOf(e.path().string());
  return out;
}

}  // namespace

// The yearly windows show the folded values and write nothing unless told
// to compute: after each one was opened and closed (its unit moves tried,
// "否" to the totals window's question), the yearly directory holds the same
// files, byte for byte, although the demo's table has calculation formulas
// whose results differ from the folded values.
TEST(YearWindows, OpeningAndClosingAYearlyWindowWritesNothing) {
  Demo d;
  zemb::TYearReportForm form;
  ASSERT_TRUE(form.prepare());
  ASSERT_TRUE(CurDiskTab);
  const std::string p1 = d.root + "/2002/C10101/01/";
  fillNumbers(p1 + "SDATA.DBF", 3, 1.25);
  fillNumbers(p1 + "MDATA.DBF", 3, 1.25);
  writeTotals(p1 + "MDATA.DBF", p1 + "TOTAL.DBF");
  struct Case {
    int source;
    void (*open)();
  } cases[] = {{0, [] { zemb::runYearBaseInput(); }},
               {1, [] { zemb::runYearCompInput(); }},
               {2, [] { zemb::runYearTotalView(0, std::nullopt); }}};
  for (const Case& c : cases) {
    {
      CurDiskTab->readTableRow();
      zemb::makeTotalNianBao fold(*CurDiskTab, {1, 2, 3, 4});
      ASSERT_EQ(fold.fold(zemb::yearSources()[static_cast<std::size_t>(c.source)]), 1)
          << c.source << " " << d.seam.lastText().toStdString();
    }
    const std::string year = d.root + "/2002/C10101/00/";
    const auto before = filesOf(year);
    bool shown = false;
    if (c.source == 2) d.seam.answers = {false};
    testsupport::whenModal<zemb::TInputWindow>([&shown](zemb::TInputWindow* w) {
      shown = true;
      w->NextButtonClick();
      w->TopButtonClick();
      w->close();
    });
    c.open();
    EXPECT_TRUE(shown) << c.source;
    const auto after = filesOf(year);
    EXPECT_EQ(after.size(), before.size()) << c.source;
    for (const auto& [name, bytes] : before) {
      const auto found = after.find(name);
      ASSERT_NE(found, after.end()) << c.source << " " << name;
      EXPECT_TRUE(found->second == bytes) << c.source << " " << name << " changed";
    }
  }
  // The totals window's question alone.
  EXPECT_EQ(d.seam.shownTexts(), QStringList{QStringLiteral("计算所有填报单位的数据吗?")});
}

// 综合汇总数据 folded in mode "Y" opens the yearly totals window, whose one
// unit (the view copies') has a blank STAT. Its check judges that unit:
// L4<=100 fails on every row, the rows are listed in TEMP\EQU.DBF and the
// check never says "表内校核成功!". The same unit marked "0" (never entered)
// is passed over, and the check says that it judged nothing.
TEST(YearWindows, TheYearlyTotalsWindowChecksItsUnit) {
  Demo d;
  zemb::TYearReportForm form;
  ASSERT_TRUE(form.prepare());
  form.show();
  const std::string p1 = d.root + "/2002/C10101/01/";
  fillNumbers(p1 + "MDATA.DBF", 3, 150);
  writeTotals(p1 + "MDATA.DBF", p1 + "TOTAL.DBF");
  const std::string equ = makeYearPath("TEMP\\EQU.DBF");
  auto startCheck = [](zemb::TInputWindow& w) {
    testsupport::whenModal<zemb::TEQUSetForm>([](zemb::TEQUSetForm* set) {
      set->options[0]->setChecked(true);  // from the first unit to the last
      set->StartButton->click();
    });
    click(w, w.EQUButton);
  };
  std::vector<std::vector<std::string>> listed;
  std::string statAfterRun;
  bool shown = false;
  d.seam.answers = {false};  // the totals as folded
  testsupport::whenModal<zemb::TYearReportSetForm>([&](zemb::TYearReportSetForm* s) {
    click(*s, s->sources[2]);
    for (int p = 1; p < 4; ++p) click(*s, s->periods[static_cast<std::size_t>(p)]);
    ASSERT_EQ(s->chosenPeriods(), std::vector<int>{1});
    testsupport::whenModal<zemb::viewInput>([&](zemb::viewInput* w) {
      shown = true;
      [&] {
        ASSERT_EQ(zemb::unitStat(w->knl->unitList), "");
        startCheck(*w);
        ASSERT_TRUE(zemb::ViewNotEQUForm);
        listed = testsupport::peerRecords(equ);
        statAfterRun = zemb::unitStat(w->knl->unitList);
        zemb::ViewNotEQUForm->close();

        zemb::setUnitStat(w->knl->unitList, "0");
        d4flush(w->knl->unitList);
        const auto before = d.seam.shownTexts().size();
        startCheck(*w);
        EXPECT_FALSE(zemb::ViewNotEQUForm);
        ASSERT_EQ(d.seam.shownTexts().size(), before + 1);
        EXPECT_EQ(d.seam.lastText(), QStringLiteral("没有校核任何单位:要校核的单位都未录入数据!"));
        EXPECT_EQ(zemb::unitStat(w->knl->unitList), "0");
      }();
      w->close();
    });
    click(*s, s->OKButton);
  });
  click(form, form.ViewButton);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(d.seam.shownTexts().contains(QStringLiteral("表内校核成功!")));
  EXPECT_EQ(statAfterRun, "1");
  // One group per failing row: 单位名称, 不平公式, 不平行号, 左值, 右值.
  std::vector<std::string> failingRows;
  for (std::size_t i = 0; i + 4 < listed.size(); i += 5) {
    EXPECT_EQ(listed[i + 1][1], "L4<=100");
    EXPECT_EQ(listed[i + 2][0], "不平行号");
    EXPECT_EQ(listed[i + 3][1], "150.000000");
    failingRows.push_back(listed[i + 2][1]);
  }
  EXPECT_EQ(listed.size(), 15u);
  EXPECT_EQ(failingRows, (std::vector<std::string>{"1", "2", "3"}));
}

namespace {

// The numbers of a DBF's records, field by field (blank reads 0).
std::vector<std::vector<double>> numbersOf(const std::string& path) {
  std::vector<std::vector<double>> out;
  for (const auto& record : testsupport::peerRecords(path)) {
    out.emplace_back();
    for (const std::string& v : record) out.back().push_back(v.empty() ? 0.0 : std::stod(v));
  }
  return out;
}

}  // namespace

// 综合汇总数据 of quarter 1 folded in mode "Y": every value of the demo's
// totals is 1.25 (1 in the whole-number column), so the formula H1=H2+H3
// gives row 1 other values than the folded ones. The yearly totals window
// asks "计算所有填报单位的数据吗?" as it opens; "是" computes, and closing
// stores row 1's sums into the yearly TOTAL.DBF; "否" leaves the yearly
// files as folded, byte for byte. Nothing is written into the yearly
// directory while the window is open.
TEST(YearWindows, TheYearlyTotalsAreComputedWhenTheOperatorSaysSo) {
  Demo d;
  zemb::TYearReportForm form;
  ASSERT_TRUE(form.prepare());
  form.show();
  const std::string p1 = d.root + "/2002/C10101/01/";
  fillNumbers(p1 + "MDATA.DBF", 3, 1.25);
  writeTotals(p1 + "MDATA.DBF", p1 + "TOTAL.DBF");
  const std::string year = d.root + "/2002/C10101/00/";
  for (const bool yes : {true, false}) {
    d.seam.events.clear();
    d.seam.answers = {yes};
    std::map<std::string, std::string> folded;
    bool shown = false;
    testsupport::whenModal<zemb::TYearReportSetForm>([&](zemb::TYearReportSetForm* s) {
      click(*s, s->sources[2]);
      for (int p = 1; p < 4; ++p) click(*s, s->periods[static_cast<std::size_t>(p)]);
      testsupport::whenModal<zemb::viewInput>([&](zemb::viewInput* w) {
        shown = true;
        folded = filesOf(year);
        EXPECT_TRUE(w->ComputeButton->isEnabled());
        EXPECT_FALSE(w->UnitButton->isEnabled());
        w->close();
      });
      click(*s, s->OKButton);
    });
    click(form, form.ViewButton);
    ASSERT_TRUE(shown) << yes;
    EXPECT_EQ(d.seam.shownTexts(), QStringList{QStringLiteral("计算所有填报单位的数据吗?")}) << yes;
    const auto total = numbersOf(year + "TOTAL.DBF");
    ASSERT_EQ(total.size(), 3u) << yes;
    // LN, A1 to A4.
    EXPECT_EQ(total[1], (std::vector<double>{2, 1.25, 1.25, 1, 1.25})) << yes;
    EXPECT_EQ(total[2], (std::vector<double>{3, 1.25, 1.25, 1, 1.25})) << yes;
    if (yes) {
      EXPECT_EQ(total[0], (std::vector<double>{1, 2.5, 2.5, 2, 2.5}));
      const auto after = filesOf(year);
      EXPECT_EQ(after.size(), folded.size());
      for (const auto& [name, bytes] : folded) {
        if (name == "TOTAL.DBF") continue;
        EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
      }
    } else {
      EXPECT_TRUE(filesOf(year) == folded);
    }
  }
}
