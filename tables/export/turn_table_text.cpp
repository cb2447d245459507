/*
 * Composes the text export of a layout. Every pool cell's text and frame edges go into a
 * TableTurnToText picture, then every corner glyph goes in during a second pass, and in display
 * mode the data grid's rows are drawn over the data area cell by cell. GetFrameStyle sets the
 * cells' frame styles before FrameCorners is built from the model. Data values are read while
 * walking the kernel's current unit, which moves its data file and puts it back afterwards.
 */
#include "tables/export/turn_table_text.h"

#include "data/grid/cb_grid.h"
#include "data/kernel/input_knl.h"
#include "data/system/process_values.h"
#include "tables/definition/disk_tab.h"
#include "tables/export/box_glyphs.h"
#include "tables/export/disp_word.h"
#include "tables/export/frame_corners.h"
#include "tables/export/table_turn_to_text.h"
#include "tables/export/unit_row_values.h"
#include "tables/layout/layout_model.h"

namespace {

// Pixel height of one data row; with 18 pixels to a text line, row r starts at line (y0 + 36r) /
// 18.
constexpr int dataRowPixels = 36;

template <class Fn>
void eachCell(const TCBETABModel& model, Fn fn) {
  // guard stops the walk after lineCount lines, even if the chain of lines does not end in null by
  // then.
  int guard = model.lineCount();
  for (const hx* l = model.firstLine; l && guard-- > 0; l = l->next)
    model.walkTopChain(l->firstBelow, [&](std::int32_t slot) {
      if (const bx* c = model.pool().at(slot)) fn(*c);
    });
}

// Rows the data grid shows: the definition's row count, one for a base table
// entered as a single total row.
int exportedRows(const INPUTKnl* kernel) {
  // Without a current definition, the kernel's rows per unit are used, and 0 when there is no
  // kernel either.
  if (!CurDiskTab) return kernel ? kernel->rowsPerUnit : 0;
  if (CurDiskTab->tableList) CurDiskTab->readTableRow();
  // A base table entered as one total row exports one row, except in analysis mode or result view.
  if (!AnalysisMode && !ResultViewMode && BaseTableMode && CurDiskTab->baseKind == '1') return 1;
  return CurDiskTab->rowCount;
}

void drawDataRows(TableTurnToText& picture, const TCBETABModel& model, INPUTKnl* kernel) {
  bx gridCell;
  // Nothing is drawn when the grid cell cannot be read or hosts no grid.
  if (!model.readVMMCell(model.gridCell, gridCell) || !gridCell.grid) return;
  TCBGrid& grid = *gridCell.grid;
  const int x0 = gridCell.left, y0 = gridCell.top;
  const int columns = grid.columnCount();
  const int rows = exportedRows(kernel);
  const int dataColumns = kernelDataColumns(kernel);
  const std::string_view cross = boxGlyphs[0x30].glyph();        // ┼
  const std::string_view upHeavyH = boxGlyphs[0x2B].glyph();     // ┷
  const std::string_view leftT = boxGlyphs[0x18].glyph();        // ┤
  const std::string_view upLeftHeavy = boxGlyphs[0x0D].glyph();  // ┙
  walkUnitRows(kernel, rows, [&](int r, bool onUnit) {
    const bool lastRow = r == rows - 1;
    int xo = 0;
    for (int c = 0; c < columns; ++c) {
      // Grid columns are numbered from 1, and each column is followed by one pixel of rule. With
      // x0 = 0 and widths 64 and 48, column 0 spans text columns 0 to 8 and column 1 spans text
      // columns 8 to 14.
      const int w = grid.GetColWidths(c + 1);
      const int x1 = textColumnOf(x0 + xo), y1 = textLineOf(y0 + dataRowPixels * r);
      const int x2 = textColumnOf(x0 + xo + w + 1), y2 = textLineOf(y0 + dataRowPixels * (r + 1));
      xo += w + 1;
      const bool lastColumn = c == columns - 1;
      // Inner cells get crossings at all four corners. The last column's right corners and the
      // last row's lower corners take the grid's outer-edge glyphs, and the bottom-right cell
      // takes both.
      std::string_view lu = cross, ld = cross, ru = cross, rd = cross;
      if (lastColumn && lastRow) {
        ld = upHeavyH, ru = leftT, rd = upLeftHeavy;
      } else if (lastColumn) {
        ru = leftT, rd = leftT;
      } else if (lastRow) {
        ld = upHeavyH, rd = upHeavyH;
      }
      // Edges are drawn first and corners second, so the corners overwrite edge glyphs where they
      // meet.
      picture.drawFrame(x1, y1, x2, y2, lu, ld, ru, rd, 1);
      picture.drawFrame(x1, y1, x2, y2, lu, ld, ru, rd, 0);
      // A fixed text from the layout wins; a data file value is read only for rows on the unit,
      // where walkUnitRows has the file on that row's record.
      std::string value = fixedDataText(model, r, c, dataColumns);
      if (value.empty() && onUnit && kernel)
        if (const colInfo* col = grid.column(c + 1)) value = dataValueText(kernel->dataFile, *col, true);
      // 16 is alignRight, so values sit at the right of their cell.
      turnCellText(picture, x1, y1, x2, y2, 16, value);
    }
  });
}

}  // namespace

std::string turnTableText(TCBETABModel& model, INPUTKnl* kernel) {
  TableTurnToText picture;
  GetFrameStyle(model);
  const FrameCorners corners(model);
  auto frame = [&](const bx& c, int mode) {
    picture.drawFrame(textColumnOf(c.left), textLineOf(c.top), textColumnOf(c.right), textLineOf(c.bottom),
                      corners.GetLeftUpIndent(c), corners.GetLeftDownIndent(c), corners.GetRightUpIndent(c),
                      corners.GetRightDownIndent(c), mode);
  };
  // Each cell's text goes in before its edges, and a neighbour drawn later can overwrite text that
  // reaches onto its frame.
  eachCell(model, [&](const bx& c) {
    if (!c.text.empty())
      turnCellText(picture, textColumnOf(c.left), textLineOf(c.top), textColumnOf(c.right), textLineOf(c.bottom),
                   c.align, c.text);
    frame(c, 1);
  });
  // Corners last, so they win over edges and texts.
  eachCell(model, [&](const bx& c) { frame(c, 0); });
  // The data rows go in last, over the layout's own drawing of the data area.
  if (model.displayMode) drawDataRows(picture, model, kernel);
  return picture.fileBytes();
}
