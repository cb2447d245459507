/*
 * Checks the page layout of a printed grid. layoutGridPages pulls records through a GridPrintRows
 * pair of callbacks and splits them into pages of PrintOp line and text operations, each page
 * starting with the caption row. printPages then renders those pages to a QPdfWriter. Records
 * feeds numbered texts from a counter so page breaks can be traced record by record.
 */
#include "data/grid/grid_print.h"

#include <QFile>
#include <QFont>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A cursor over n records whose texts are "c<record>" and "n<record>".
struct Records {
  int count;
  int at = 1;
  // The first lambda reads the current record and the second advances it. With no records the
  // reader still gives two empty texts. Each call of the second lambda increments at, so once it
  // returns false it stays false.
  GridPrintRows rows() {
    return {[this] {
              if (count == 0) return std::vector<std::string>{"", ""};
              return std::vector<std::string>{"c" + std::to_string(at), "n" + std::to_string(at)};
            },
            [this] { return ++at <= count; }};
  }
};

GridPrintLayout twoColumns(double scale = 1.5) {
  GridPrintLayout l;
  l.scale = scale;
  l.textHeight = 16;
  l.columnWidths = {41, 100};
  l.captions = {"\xB4\xFA\xC2\xEB", "name"};
  return l;
}

std::vector<std::string> textsOf(const PrintPage& p) {
  std::vector<std::string> t;
  for (const auto& op : p.ops)
    if (op.kind == PrintOp::Text) t.push_back(op.text);
  return t;
}

TEST(GridPrint, PagesHoldTheTitleRowAndUpToTheRowsPerPage) {
  struct Case {
    int records, perPage;
    std::vector<int> rows;
  } cases[] = {{61, 30, {30, 30, 1}}, {30, 30, {30}}, {0, 30, {1}}, {5, 2, {2, 2, 1}}};
  for (const auto& c : cases) {
    Records r{c.records};
    auto pages = layoutGridPages(twoColumns(), r.rows(), c.perPage);
    ASSERT_EQ(pages.size(), c.rows.size()) << c.records;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].recordRows, c.rows[i]);
      auto t = textsOf(pages[i]);
      ASSERT_GE(t.size(), 2u);
      EXPECT_EQ(t[0], "\xB4\xFA\xC2\xEB");  // the title row on every page
      EXPECT_EQ(t[1], "name");
    }
  }
  Records r{61};
  auto pages = layoutGridPages(twoColumns(), r.rows(), 30);
  // Index 2 is the first text after the two captions. Page 3 starts at c61 and page 2 at c31, so
  // records carry on across pages without being repeated.
  EXPECT_EQ(textsOf(pages[2])[2], "c61");
  EXPECT_EQ(textsOf(pages[1])[2], "c31");
}

TEST(GridPrint, GeometryScalesTheColumnsAndRulesTheTable) {
  Records r{2};
  auto pages = layoutGridPages(twoColumns(1.5), r.rows(), 30);
  ASSERT_EQ(pages.size(), 1u);
  const auto& ops = pages[0].ops;
  // Width: int(0 + 41 * 1.5) = 61, then int(61 + 150) = 211.
  EXPECT_EQ(ops[0], (PrintOp{PrintOp::Line, 10, 10, 221, 10, {}}));
  // Caption texts at int(10 + cx + 8 * 1.5), 4 pixels below the rule.
  EXPECT_EQ(ops[1], (PrintOp{PrintOp::Text, 22, 14, 0, 0, "\xB4\xFA\xC2\xEB"}));
  EXPECT_EQ(ops[2], (PrintOp{PrintOp::Text, 83, 14, 0, 0, "name"}));
  // The second rule lies at 34, one 24-pixel row below the top rule at 10; 24 is the text height
  // 16 times the scale 1.5.
  EXPECT_EQ(ops[3], (PrintOp{PrintOp::Line, 10, 34, 221, 34, {}}));
  // Three vertical rules down to the last row's rule (10 + 3 * 24 = 82).
  std::vector<PrintOp> verticals(ops.end() - 3, ops.end());
  EXPECT_EQ(verticals[0], (PrintOp{PrintOp::Line, 10, 10, 10, 82, {}}));
  // The inner vertical rule stands at the left margin 10 plus the first scaled width 61.
  EXPECT_EQ(verticals[1], (PrintOp{PrintOp::Line, 71, 10, 71, 82, {}}));
  EXPECT_EQ(verticals[2], (PrintOp{PrintOp::Line, 221, 10, 221, 82, {}}));
}

TEST(GridPrint, PrintsToAPdfFile) {
  QTemporaryDir dir;
  QString path = dir.filePath("grid.pdf");
  Records r{61};
  auto pages = layoutGridPages(twoColumns(), r.rows(), 30);
  {
    QPdfWriter pdf(path);
    // The writer goes out of scope at the end of the block, before the file is opened and read
    // back.
    ASSERT_TRUE(printPages(pdf, pages, QFont("Unifont")));
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // The page objects are counted with three possible line endings; 61 records at 30 per page must
  // give three pages.
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);
}

}  // namespace
