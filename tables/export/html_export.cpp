/*
 * Renders the laid-out table as one GB2312 HTML page holding a single table. Row boundaries are
 * the distinct line y values down to the head's bottom. Column boundaries are the left edges of
 * the label row, and each head cell's rowspan and colspan are counted from these boundaries. One
 * data row follows for each row of the current unit, filled from the stub cells, the fixed data
 * text or the grid. Widths are percentages of the first line's width.
 */
#include "tables/export/html_export.h"

#include "data/grid/cb_grid.h"
#include "data/kernel/input_knl.h"
#include "tables/export/unit_row_values.h"
#include "tables/layout/layout_model.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* nbsp = "&nbsp;";

// Index of the first boundary at or after v (the boundaries rise).
std::size_t boundaryIndex(const std::vector<std::int32_t>& bounds, std::int32_t v) {
  return static_cast<std::size_t>(std::lower_bound(bounds.begin(), bounds.end(), v) - bounds.begin());
}

// Number of page rows or columns a cell spans between its two edges; a cell
// whose edges are not boundaries still spans at least one.
int span(const std::vector<std::int32_t>& bounds, std::int32_t from, std::int32_t to) {
  const std::size_t a = boundaryIndex(bounds, from), b = boundaryIndex(bounds, to);
  // Example: bounds {0, 40, 80, 120} and a cell from 40 to 120 give a = 1 and b = 3, so the span
  // is 2.
  return b > a ? static_cast<int>(b - a) : 1;
}

// Empty text becomes &nbsp; so the cell is never empty; any other text is escaped.
std::string shown(const std::string& text) { return text.empty() ? std::string(nbsp) : htmlEscape(text); }

class Page {
 public:
  explicit Page(double width) : width_(width) {}
  void add(const char* s) { out_ += s; }
  void add(const std::string& s) { out_ += s; }
  void headCell(const bx& c, int rowspan, int colspan) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "     <td width='%0.0lf%c' height='%d' rowspan='%d' colspan='%d'><p align='center'>",
                  percent(c.right - c.left), '%', c.bottom - c.top, rowspan, colspan);
    out_ += buf;
    out_ += shown(c.text);
    out_ += "</td>\n";
  }
  void dataCell(std::int32_t pixels, const char* alignment, const std::string& text) {
    char buf[100];
    std::snprintf(buf, sizeof buf, "     <td width='%0.0lf%c' height='36' >", percent(pixels), '%');
    out_ += buf;
    out_ += alignment;
    out_ += ' ';
    out_ += shown(text);
    out_ += "</td>\n";
  }
  std::string take() { return std::move(out_); }

 private:
  // One pixel is added to the width. For example, width_ 801 and a 99-pixel cell give 100 * 100 /
  // 801 ≈ 12.48, which prints as "12%".
  double percent(std::int32_t pixels) const { return (static_cast<double>(pixels) + 1) * 100 / width_; }
  double width_;
  std::string out_;
};

}  // namespace

// Replaces the five characters HTML markup treats specially. All other bytes, including GB2312
// pairs, pass through unchanged.
std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::optional<std::string> turnTableHtml(const TCBETABModel& model, INPUTKnl* kernel) {
  // There is nothing to render outside display mode or without lines.
  if (!model.displayMode || !model.firstLine) return std::nullopt;
  bx topLeft;
  // The first cell under the first line fixes where the head ends.
  if (!model.readVMMCell(model.firstLine->firstBelow, topLeft)) return std::nullopt;
  const std::int32_t headBottom = topLeft.bottom;
  const int lineGuard = model.lineCount();

  // Row boundaries: the distinct y of the lines down to the head's bottom.
  std::vector<std::int32_t> rowBounds;
  int guard = lineGuard;
  // Only adjacent duplicates are skipped. The boundaries rise, as boundaryIndex requires, only
  // when the lines come in rising y.
  for (const hx* l = model.firstLine; l && guard-- > 0 && l->y <= headBottom; l = l->next)
    if (rowBounds.empty() || rowBounds.back() != l->y) rowBounds.push_back(l->y);

  // The label row: the cells hanging from the lines at the head's bottom;
  // column boundaries at their left edges and the right edge of the last.
  std::vector<bx> labelRow;
  guard = lineGuard;
  for (const hx* l = model.firstLine; l && guard-- > 0; l = l->next)
    if (l->y == headBottom)
      model.walkTopChain(l->firstBelow, [&](std::int32_t s) {
        bx c;
        if (model.readVMMCell(s, c)) labelRow.push_back(std::move(c));
      });
  std::vector<std::int32_t> colBounds;
  for (const bx& c : labelRow) colBounds.push_back(c.left);
  // n label cells give n + 1 column boundaries, hence n page columns.
  if (!labelRow.empty()) colBounds.push_back(labelRow.back().right);

  const hx& first = *model.firstLine;
  Page page(static_cast<double>(first.right - first.left + 1));
  page.add("<html>\n<head>\n<meta http-equiv='Content-Type' content='text/html; charset=gb2312'>\n</head>\n"
           "<body>\n");
  page.add("<table border='1' width='" +
           std::to_string(static_cast<long long>((static_cast<double>(first.right) - first.left) * 100 * 0.00125)) + "%'>\n");

  // Head rows: the line segments that share a y make one row.
  guard = lineGuard;
  // The inner loop advances l and the guard, gathering every segment with the same y into one
  // <tr>. It stops before the head's bottom, because the label row is written next with spans of
  // 1.
  for (const hx* l = model.firstLine; l && guard > 0 && l->y < headBottom;) {
    page.add("  <tr>\n");
    const std::int32_t y = l->y;
    for (; l && guard > 0 && l->y == y; l = l->next, --guard)
      model.walkTopChain(l->firstBelow, [&](std::int32_t s) {
        bx c;
        if (!model.readVMMCell(s, c)) return;
        page.headCell(c, span(rowBounds, c.top, c.bottom), span(colBounds, c.left, c.right));
      });
    page.add("  </tr>\n");
  }

  page.add("  <tr>\n");
  for (const bx& c : labelRow) page.headCell(c, 1, 1);
  page.add("  </tr>\n");

  // Data rows of the current unit.
  TCBGrid* grid = nullptr;
  bx gridCell;
  if (model.readVMMCell(model.gridCell, gridCell)) grid = gridCell.grid;
  const int dataColumns = kernelDataColumns(kernel);
  const int pageColumns = static_cast<int>(colBounds.size()) - 1;
  // The stub cells come two per data row: the text at 2r and the second stub at 2r + 1. A missing
  // cell gives empty text.
  auto cellText = [&](std::size_t k) {
    bx c;
    if (k < model.stubCells.size() && model.readVMMCell(model.stubCells[k], c)) return c.text;
    return std::string();
  };
  walkUnitRows(kernel, kernel ? kernel->rowsPerUnit : 0, [&](int r, bool onUnit) {
    page.add("  <tr>\n");
    for (int k = 0; k < pageColumns; ++k) {
      const std::int32_t pixels = colBounds[static_cast<std::size_t>(k) + 1] - colBounds[static_cast<std::size_t>(k)];
      if (k == 0) {
        page.dataCell(pixels, "<p align='left'>", cellText(2 * static_cast<std::size_t>(r)));
      } else if (k == 1) {
        page.dataCell(pixels, "<p align='center'>", cellText(2 * static_cast<std::size_t>(r) + 1));
      } else {
        // Page column k maps to fixed data column k - 2 but to grid column k - 1. For example,
        // page column 3 uses fixed column 1, then grid column 2 when the fixed text is empty, the
        // row is on a unit and a grid exists.
        std::string value = fixedDataText(model, r, k - 2, dataColumns);
        if (value.empty() && onUnit && grid)
          if (const colInfo* col = grid->column(k - 1)) value = dataValueText(kernel->dataFile, *col, false);
        page.dataCell(pixels, "<p align='right'>", value);
      }
    }
    page.add("  </tr>\n");
  });
  page.add("</table>\n</body>\n</html>\n");
  return page.take();
}
