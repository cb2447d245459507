// The HTML export: the head with row and column spans, the label row, the
// current unit's data rows, escaping, the declared character set, a page
// that a real HTML parser reads back cell by cell, nothing in edit mode and
// nothing written when the file cannot be made.
#include "platform/os/atomic_file.h"
#include "tables/control/cbetab.h"
#include "tables/export/html_export.h"

#include "export_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

using exporttest::readBytes;
using exporttest::slotAt;
using testsupport::gb;

// The page read by python's html.parser: per table row, per cell its
// attributes and its text (blanks at both ends removed; &nbsp; is U+00A0).
QJsonArray parsedRows(const std::string& path) {
  // The script decodes the file as GB2312. For each tr it keeps the attributes and text of every
  // td, records every meta tag, and notes the align of a p inside a cell.
  const char* script = R"(
import sys, json
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []; self.cell = None; self.meta = []
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        elif tag == 'td': self.cell = {'attrs': dict(attrs), 'text': ''}
        elif tag == 'meta': self.meta.append(dict(attrs))
        elif tag == 'p' and self.cell is not None: self.cell['p'] = dict(attrs).get('align')
    def handle_endtag(self, tag):
        if tag == 'td':
            self.cell['text'] = self.cell['text'].strip(' \n')
            self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell['text'] += data
p = P()
p.feed(open(sys.argv[1], 'rb').read().decode('gb2312'))
p.close()
print(json.dumps({'rows': p.rows, 'meta': p.meta}))
)";
  QProcess py;
  // Runs /usr/bin/python3 and waits up to 30 seconds. A nonzero exit prints python's error output
  // with the failure.
  py.start("/usr/bin/python3", {"-c", script, QString::fromStdString(path)});
  EXPECT_TRUE(py.waitForFinished(30000));
  EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  const QJsonObject doc = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
  const QJsonArray meta = doc["meta"].toArray();
  // The page must hold exactly one meta tag, and it must declare gb2312.
  EXPECT_EQ(meta.size(), 1);
  if (!meta.isEmpty()) {
    EXPECT_EQ(meta[0].toObject()["content"].toString(), "text/html; charset=gb2312");
  }
  return doc["rows"].toArray();
}

struct Cell {
  const char* text;  // UTF-8 as the browser shows it; "\u00a0" for &nbsp;
  int rowspan, colspan;
  const char* width;
};

// A missing rowspan or colspan reads as 0 through toString and toInt, so an expected 1 means the
// page wrote the attribute.
void expectHeadRow(const QJsonArray& rows, int r, const std::vector<Cell>& cells) {
  ASSERT_GT(rows.size(), r);
  const QJsonArray row = rows[r].toArray();
  ASSERT_EQ(row.size(), static_cast<int>(cells.size())) << "row " << r;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const QJsonObject cell = row[static_cast<int>(k)].toObject();
    const QJsonObject attrs = cell["attrs"].toObject();
    EXPECT_EQ(cell["text"].toString(), QString::fromUtf8(cells[k].text)) << "row " << r << " cell " << k;
    EXPECT_EQ(attrs["rowspan"].toString().toInt(), cells[k].rowspan) << "row " << r << " cell " << k;
    EXPECT_EQ(attrs["colspan"].toString().toInt(), cells[k].colspan) << "row " << r << " cell " << k;
    EXPECT_EQ(attrs["width"].toString(), cells[k].width) << "row " << r << " cell " << k;
  }
}

// A standard layout 608 pixels wide: stub 56 (as "<其他>" needs), sequence
// 56, two data columns of 248 (length 29); rows 36 high.
class HtmlPage : public ::testing::Test {
 public:
  // One unit, U1, has three data rows, and the second leaves A1 empty. A1 is divided by 100 and
  // shown with two decimals, so 1234.00 gives 12.34 and 5.00 gives 0.05.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    testsupport::writeDbf(dataPath(), {{"SA01", 'C', 9}, {"LN", 'C', 3}, {"A1", 'N', 10, 2}, {"A2", 'N', 8, 0}},
                          std::vector<std::vector<std::string>>{
                              {"U1", "1", "1234.00", "7"}, {"U1", "2", "", "15"}, {"U1", "3", "5.00", "1"}});
    testsupport::writeDbf(unitPath(), {{"SA01", 'C', 9}, {"STAT", 'C', 1}},
                          std::vector<std::vector<std::string>>{{"U1", "0"}});
    installColumnFormatSource([](bool) { return std::vector<ColumnFormat>{{"A1", 2, 100}, {"A2", 0, 1}}; });
    kernel = std::make_unique<INPUTKnl>();
    ASSERT_EQ(kernel->open("", dataPath(), unitPath(), "SA01", 3), 1);
    curKnl = kernel.get();

    testsupport::StandardLayoutSpec plan;
    // The captions and the third row name hold <, >, &, both quotes and an apostrophe, so escaping
    // can be checked.
    plan.captions = {"产值<万>", "A&B \"人\" 's"};
    plan.units = {"万元", ""};
    plan.rowNames = {"工业", "农业", "<其他>"};
    plan.columnLength = 29;
    const auto sketch = testsupport::standardLayout(plan);
    const auto parts = testsupport::geometryOf(sketch);
    // Five column edges bound four columns: stub, sequence and two data columns.
    ASSERT_EQ(parts.columnLefts.size(), 5u);
    ASSERT_EQ(parts.columnLefts[1] - parts.columnLefts[0], 56);
    ASSERT_EQ(parts.table.right - parts.table.left, 608);
    ASSERT_TRUE(testsupport::writeLayoutFile(layoutPath(), sketch));
    ASSERT_TRUE(loadLayoutFile(layoutPath(), tab, {}, false));
    tab.GetRect();

    grid = std::make_unique<TCBGrid>();
    grid->SetKnl(kernel.get());
    // The grid goes in the cell at the data area's left-top corner. Each data row then adds its
    // stub cell and its sequence cell, in that order.
    tab.gridCell = slotAt(tab, parts.dataLeft(), parts.dataTop());
    ASSERT_NE(tab.gridCell, noSlot);
    bx g;
    tab.readVMMCell(tab.gridCell, g);
    g.grid = grid.get();
    tab.saveVMMCell(tab.gridCell, g);
    for (int r = 0; r < 3; ++r) {
      // Index 3 is the top of the first data row, after the two head rows and the label row.
      const std::int32_t top = parts.lineYs[static_cast<std::size_t>(r) + 3];
      const std::int32_t stub = slotAt(tab, parts.columnLefts[0], top), seq = slotAt(tab, parts.columnLefts[1], top);
      ASSERT_NE(stub, noSlot);
      ASSERT_NE(seq, noSlot);
      tab.stubCells.push_back(stub);
      tab.stubCells.push_back(seq);
    }
    // The texts run row by row, two per row, so index 3 is row 2's A2.
    tab.fixTexts = {"", "", "", gb("无"), "", ""};  // row 2, column 2
    // The export starts from the kernel's first unit.
    ASSERT_EQ(kernel->top(), 0);
    seam.events.clear();  // the kernel's index-building progress
  }
  void TearDown() override {
    grid.reset();
    testsupport::resetKernelGlobals();
  }
  std::string dataPath() const { return dir.filePath("SDATA.DBF").toStdString(); }
  std::string unitPath() const { return dir.filePath("SSELE.DBF").toStdString(); }
  std::string layoutPath() const { return dir.filePath("T.TAB").toStdString(); }
  std::string outPath(const char* name) const { return dir.filePath(name).toStdString(); }

  QTemporaryDir dir;
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam seamScope{seam};
  std::unique_ptr<INPUTKnl> kernel;
  TCBETAB tab{nullptr, true};
  std::unique_ptr<TCBGrid> grid;
};

// The widths round to whole percents: 113/609 is about 18.6, giving 19; 249/609 is about 40.9,
// giving 41; 57/609 is about 9.4, giving 9.
TEST_F(HtmlPage, HeadSpansLabelRowAndDataRowsParseBackWithTheirTexts) {
  const std::string path = outPath("T.HTM");
  ASSERT_TRUE(tab.TurnTableToHTM(path));
  EXPECT_TRUE(seam.events.empty());  // no message after the HTML export
  const std::string bytes = readBytes(path);
  // 608 pixels of 800: 76 %; widths of W = 609 pixels: 113 -> 19 %, 249 -> 41 %,
  // 57 -> 9 %.
  EXPECT_NE(bytes.find("<table border='1' width='76%'>\n"), std::string::npos);
  // Texts are escaped in the file.
  EXPECT_NE(bytes.find(gb("产值&lt;万&gt;")), std::string::npos);
  EXPECT_NE(bytes.find("A&amp;B &quot;" + gb("人") + "&quot; &#39;s"), std::string::npos);
  // Neither raw form may appear, so every occurrence was escaped.
  EXPECT_EQ(bytes.find(gb("<其他>")), std::string::npos);
  EXPECT_EQ(bytes.find(gb("产值<")), std::string::npos);
  // Data cells in the export's own form.
  EXPECT_NE(bytes.find("     <td width='41%' height='36' ><p align='right'> 12.34</td>\n"), std::string::npos);

  const QJsonArray rows = parsedRows(path);
  // Two head rows, the label row and three data rows.
  ASSERT_EQ(rows.size(), 2 + 1 + 3);
  // The stub head is empty.
  expectHeadRow(rows, 0, {{"\u00a0", 2, 2, "19%"}, {"产值<万>", 1, 1, "41%"}, {"A&B \"人\" 's", 1, 1, "41%"}});
  // The second head row holds only the two unit cells, because the stub head above spans two rows
  // and two columns. The empty unit shows as &nbsp;.
  expectHeadRow(rows, 1, {{"万元", 1, 1, "41%"}, {"\u00a0", 1, 1, "41%"}});
  expectHeadRow(rows, 2, {{"甲", 1, 1, "9%"}, {"序号", 1, 1, "9%"}, {"1", 1, 1, "41%"}, {"2", 1, 1, "41%"}});

  struct DataRow {
    const char *stub, *seq, *a1, *a2;
  };
  // A1 scaled by 100 with two decimals; an empty A1; a fixed text.
  const DataRow data[] = {{"工业", "1", "12.34", "7"}, {"农业", "2", "\u00a0", "无"}, {"<其他>", "3", "0.05", "1"}};
  // In every data row the stub is left-aligned, the sequence centred and both data columns
  // right-aligned, each 36 pixels high.
  const char* aligns[] = {"left", "center", "right", "right"};
  for (int r = 0; r < 3; ++r) {
    const QJsonArray row = rows[3 + r].toArray();
    ASSERT_EQ(row.size(), 4);
    const char* texts[] = {data[r].stub, data[r].seq, data[r].a1, data[r].a2};
    for (int k = 0; k < 4; ++k) {
      const QJsonObject cell = row[k].toObject();
      EXPECT_EQ(cell["text"].toString(), QString::fromUtf8(texts[k])) << r << "," << k;
      EXPECT_EQ(cell["p"].toString(), aligns[k]);
      EXPECT_EQ(cell["attrs"].toObject()["height"].toString(), "36");
    }
  }
}

// The export walks the data, yet the record number and the kernel's row afterwards match those
// before it.
TEST_F(HtmlPage, KernelIsLeftWhereItStood) {
  ASSERT_EQ(kernel->skipRow(2), 0);
  const long rec = d4recNo(kernel->dataFile);
  ASSERT_TRUE(tab.TurnTableToHTM(outPath("T.HTM")));
  EXPECT_EQ(d4recNo(kernel->dataFile), rec);
  EXPECT_EQ(kernel->row, 2);
}

// A table built with false as its second argument refuses the export without creating the file or
// raising a message.
TEST_F(HtmlPage, EditModeWritesNothingAndAFailedCreateReportsAndWritesNothing) {
  TCBETAB editTab(nullptr, false);
  ASSERT_TRUE(editTab.initTable(2, 2, 64, 36));
  EXPECT_FALSE(editTab.TurnTableToHTM(outPath("EDIT.HTM")));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(outPath("EDIT.HTM"))));
  EXPECT_TRUE(seam.events.empty());

  // A directory that does not exist makes the create fail, with one beep and one message.
  EXPECT_FALSE(tab.TurnTableToHTM(outPath("NO/SUCH/T.HTM")));
  EXPECT_EQ(seam.beeps, 1);
  ASSERT_EQ(seam.count(testsupport::SeamEvent::Information), 1);
  EXPECT_TRUE(seam.lastText().startsWith(QString::fromUtf8("不能建立文件")));

  const std::string old = outPath("OLD.HTM");
  ASSERT_TRUE(os::writeFileAtomic(old, "old page"));
  // The atomic writer is made to fail after 100 bytes. The export reports failure and the earlier
  // page stays whole. The faults are reset before the check so later writes behave normally.
  os::atomicWriteFaults().failAfterBytes = 100;
  EXPECT_FALSE(tab.TurnTableToHTM(old));
  os::atomicWriteFaults() = {};
  EXPECT_EQ(readBytes(old), "old page");
}

TEST(HtmlEscape, EscapesMarkupCharactersAndKeepsGb2312Pairs) {
  EXPECT_EQ(htmlEscape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
  // GB2312 bytes pass through unchanged.
  EXPECT_EQ(htmlEscape(gb("甲乙")), gb("甲乙"));
}

}  // namespace
