// A text of several lines pasted into a one-line box of a window: the box
// takes its first line, other control characters as blanks, and what the
// window stores holds no control byte (read back by python3-dbf where it is
// a DBF field). A text that starts with a line break pastes nothing: the box
// keeps what it showed.
#include "../../exchange/receive/receiving_site.h"
#include "../packages/packages_fixture.h"
#include "supplementary_items.h"

#include "app/input/input_window.h"
#include "app/input/other_input_form.h"
#include "app/totals/condi_form.h"
#include "data/kernel/input_knl.h"
#include "platform/ui/one_line.h"
#include "support/dbf_peer_read.h"
#include "support/tables/layout_builders.h"

#include <QClipboard>
#include <QTest>

namespace {

using testsupport::whenModal;

void pasteOver(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QApplication::clipboard()->setText(text);
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// What a window kept of the paste: the text as python3-dbf reads the field
// (UTF-8, blanks trimmed) and the field's raw bytes.
struct Stored {
  std::string read;
  std::string raw;
};

// The field `field` of the record whose first field is `key`: as python3-dbf
// reads it, and as it is stored.
Stored storedField(const std::string& path, const std::string& key, const char* field) {
  Stored out{"(no record)", "(no record)"};
  const testsupport::PeerTable table = testsupport::peerRead(path);
  const auto at = static_cast<std::size_t>(std::find(table.fields.begin(), table.fields.end(), field) -
                                           table.fields.begin());
  for (const auto& r : table.records)
    if (r.at(0) == key && at < r.size()) out.read = r[at];
  Code4 settings;
  Data4* data = d4open(settings, path.c_str());
  EXPECT_NE(data, nullptr) << path;
  for (int rc = data ? d4top(data) : -1; rc == 0; rc = d4skip(data, 1))
    if (text::trim(d4fieldJ(data, 1)->str()) == key) out.raw = d4field(data, field)->str();
  if (data) d4close(data);
  return out;
}

// 补充项录入 over a data-entry window: the text item 填表人 (BZ1, "李四"
// before) pasted over and confirmed; SDATA1.DBF's field.
Stored supplementaryItem(const QString& clip) {
  totalstest::Totals t;
  ui::installOneLineBoxes();
  typedtexts::runSupplementaryItems(
      t, totalstest::gb("李四"), [](zemb::TInputWindow&) {},
      [&](zemb::TOtherInputForm* f) {
        TFieldEdit* name = f->editors.at(1);
        pasteOver(name, clip);
        QTest::keyClick(name, Qt::Key_Tab);
        f->OKButton->click();
      });
  return storedField(t.file("SDATA1.DBF"), totalstest::U1, "BZ1");
}

// 数据接收: the unit name ("东区" in the package) pasted over, the package
// unpacked; the name in the period's unit list MSELE.DBF.
Stored receivedUnitName(const QString& clip) {
  receivetest::Receiving site;
  ui::installOneLineBoxes();
  const std::string pak = site.newSenderPackage();
  receive::TUnpackReportForm form;
  EXPECT_EQ(form.Init(0), 1);
  form.inputPath->setText(QString::fromStdString(pak));
  EXPECT_EQ(form.ShowPackage(), 1);
  form.show();
  pasteOver(form.nameInput, clip);
  form.UnpackButton->click();
  EXPECT_EQ(form.unpackDone, 1) << site.seam.lastText().toStdString();
  return storedField(site.period() + "MSELE.DBF", "120300000", "MA02");
}

// 汇总过滤条件定义: the description (条件汉字含义) pasted, OK pressed; the
// text the aggregation is given.
Stored filterNote(const QString& clip) {
  totalstest::Totals t;
  ui::installOneLineBoxes();
  t.choose(zemb::UnitKind::Base);
  zemb::TCondiForm form({t.file("SDATA.DBF"), 3, 3, t.file("SSELE.DBF")});
  EXPECT_EQ(form.prepare(), 1);
  form.show();
  form.inputHz->setText(QString::fromUtf8("全部"));
  pasteOver(form.inputHz, clip);
  form.LMDButton1->click();
  EXPECT_EQ(form.accepted_, 1) << t.seam.lastText().toStdString();
  const std::string note = form.textOf(form.inputHz).value_or("<refused>");
  return {text::decode(note).toStdString(), note};
}

TEST(PastedLines, AOneLineBoxOfAWindowStoresTheFirstLineOnly) {
  const struct {
    const char* window;
    std::function<Stored(const QString&)> run;
    const char* before;  // what the box showed
  } windows[] = {
      {"补充项录入: 填表人", supplementaryItem, "李四"},
      {"数据接收: 单位名称", receivedUnitName, "东区"},
      {"汇总过滤条件定义: 条件汉字含义", filterNote, "全部"},
  };
  const struct {
    const char* clip;
    const char* stored;  // null: the box keeps what it showed
  } pastes[] = {
      {"a\nb", "a"},
      {"a\r\nb", "a"},
      {"统计\t报表\r\n", "统计 报表"},
      {"\r\na", nullptr},
  };
  for (const auto& w : windows) {
    for (const auto& p : pastes) {
      SCOPED_TRACE(std::string(w.window) + ": " + p.clip);
      const Stored s = w.run(QString::fromUtf8(p.clip));
      EXPECT_EQ(s.read, p.stored ? p.stored : w.before);
      EXPECT_TRUE(std::none_of(s.raw.begin(), s.raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
          << "a control byte in \"" << s.raw << "\"";
    }
  }
}

}  // namespace
