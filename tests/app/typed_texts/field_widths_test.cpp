// Every box of the program that feeds a field of fixed width or a text of
// fixed size counts its bytes (a Chinese character takes two): a character
// that would go beyond is refused as it is typed or pasted, with the beep,
// and a text of the full width is kept whole where the window stores it.
#include "../../exchange/receive/receiving_site.h"
#include "../packages/packages_fixture.h"

#include "app/totals/condi_form.h"
#include "data/dialogs/non_mean_form.h"
#include "support/byte_limit_probe.h"

#include <QTest>

namespace {

using testsupport::chineseOfBytes;
using testsupport::probeByteLimit;
using Rows = std::vector<std::vector<std::string>>;

std::string gbOf(const QString& s) { return text::encode(s).value(); }

// The trimmed field of the record whose first field is `key`.
std::string fieldOf(const std::string& path, const std::string& key, std::size_t field) {
  for (const auto& r : testsupport::readDbf(path))
    if (text::trim(r.values.at(0)) == key) return text::trim(r.values.at(field));
  return "(no record)";
}

TEST(FieldWidths, TheFilterConditionsKeepTo255Bytes) {
  totalstest::Totals t;
  t.choose(zemb::UnitKind::Base);
  zemb::TCondiForm form({t.file("SDATA.DBF"), 3, 3, t.file("SSELE.DBF")});
  ASSERT_EQ(form.prepare(), 1);
  form.show();
  // A unit-code condition with a Chinese literal that fills the 255 bytes.
  const QString condition = QStringLiteral("SA02 == '%1'").arg(chineseOfBytes(255 - 10));
  const struct {
    const char* name;
    QLineEdit* box;
    QString full;
  } cases[] = {
      {"检索项条件", form.inputCondition, {}},
      {"单元格条件", form.inputDVar, {}},
      {"单位代码条件", form.inputCode, condition},
      {"条件汉字含义", form.inputHz, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(probeByteLimit(c.box, zemb::filterTextMax, t.seam, c.full));
  }
  // The conditions checked and used are the ones typed, whole.
  form.inputCondition->clear();
  form.inputDVar->clear();
  form.LMDButton1->click();
  EXPECT_EQ(form.accepted_, 1) << t.seam.lastText().toStdString();
  EXPECT_EQ(form.textOf(form.inputCode), gbOf(condition));
  EXPECT_EQ(form.textOf(form.inputHz), gbOf(chineseOfBytes(255)));
}

TEST(FieldWidths, TheReceivedUnitsNameKeepsToTheUnitListsField) {
  receivetest::Receiving site;
  site.senderCode = "120300000";  // not yet in the register: it is added
  testsupport::writeDbf(site.period() + "MSELE.DBF",
                        {{"MA01", 'C', 9}, {"MA02", 'C', 30}, {"HZ", 'C', 1}, {"STAT", 'C', 1}}, Rows{});
  testsupport::writeDbf(site.period() + "MDATA.DBF", receivetest::dataFields, Rows{});
  testsupport::writeDbf(site.period() + "MDATA1.DBF", {{"MA01", 'C', 9}, {"BZ1", 'C', 10}}, Rows{});
  const std::string pak = site.package(
      package::Kind::standard,
      {{"MDATA.DBF", {{"LN", 'N', 3}, {"A1", 'N', 12, 2}}, {{"1", "10"}}}, {"MDATA1.DBF", {{"BZ1", 'C', 10}}, {{"x"}}}});
  receive::TUnpackReportForm form;
  ASSERT_EQ(form.Init(0), 1);
  form.inputPath->setText(QString::fromStdString(pak));
  ASSERT_EQ(form.ShowPackage(), 1);
  EXPECT_TRUE(probeByteLimit(form.nameInput, 30, site.seam));
  form.UnpackButton->click();
  EXPECT_EQ(form.unpackDone, 1) << site.seam.lastText().toStdString();
  const std::string name = gbOf(chineseOfBytes(30));
  EXPECT_EQ(fieldOf(site.period() + "MSELE.DBF", "120300000", 1), name);
  EXPECT_EQ(fieldOf(site.inst.yearDir + "MLIST.DBF", "120300000", 1), name);
  EXPECT_EQ(fieldOf(site.inst.yearDir + "MLIST.DBF", "120300000", 2), name);
}

TEST(FieldWidths, TheNoMeaningTextKeepsToItsTwentyBytes) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  std::string buffer;
  testsupport::whenModal<TNonMeanForm>([&](TNonMeanForm* f) {
    EXPECT_TRUE(probeByteLimit(f->Edit, nonMeanTextLimit, seam));
    f->OkButton->click();
  });
  EXPECT_EQ(askNonMeanText(buffer), 1);
  EXPECT_EQ(buffer, gbOf(chineseOfBytes(nonMeanTextLimit)));
}

}  // namespace
