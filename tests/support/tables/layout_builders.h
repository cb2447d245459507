#pragma once
// Builders of real table-layout files for tests and the demo installation.
// A LayoutSketch names the lines (in list order) and the cells by their
// rectangles; the builder hangs each cell from the line segment at its top
// and stands it on the segment at its bottom, numbers the cells in file
// order, links the neighbours, and writes everything through the layout
// codec's write operations.
#include "tables/layout/layout_cell.h"
#include "tables/layout/layout_model.h"
#include "tables/layout/layout_records.h"
#include "tables/print/page_setup.h"
#include "support/rep_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct SketchLine {
  std::int32_t left, y, right;
  bool operator==(const SketchLine&) const = default;
};

struct SketchCell {
  LayoutRect rect;
  std::string text;  // GB2312
  std::uint8_t topType = borderThin, bottomType = borderThin, leftType = borderThin,
               rightType = borderThin;
  std::int16_t fontHeight = 16;
  std::int16_t faceCode = 0;
  std::int16_t alignCode = 1;
  std::int16_t valueD = 0, valueE = 0, valueF = 0;
  bool operator==(const SketchCell&) const = default;
};

struct SketchTextBox {
  LayoutRect rect;
  std::string text;  // GB2312
  std::int16_t alignCode = 1;
  std::int16_t faceCode = 0;
  std::int16_t fontHeight = 16;
  bool operator==(const SketchTextBox&) const = default;
};

struct LayoutSketch {
  std::vector<SketchLine> lines;
  std::vector<SketchCell> cells;
  std::vector<SketchTextBox> textBoxes;
  std::vector<others> items;
  PageSetup page;
  bool operator==(const LayoutSketch&) const = default;
};

// GB2312 bytes of a UTF-8 text (the text must be encodable).
std::string gb(const char* utf8);

// The cells of a sketch in file order (line by line, left to right).
std::vector<SketchCell> cellsInFileOrder(const LayoutSketch& sketch);
// The sketch written through the codec: the whole file's bytes.
std::vector<std::uint8_t> layoutImage(const LayoutSketch& sketch);
// Writes the file; false when it cannot be written.
bool writeLayoutFile(const std::string& path, const LayoutSketch& sketch);

// A standard report layout as the layout control generates it from a table
// definition (TCBETAB::autoMakeTable): the empty stub head over the two stub
// columns and both head rows, one name cell and one unit cell per column,
// the label row "甲", "序号", "1", "2", ..., then one row per row definition
// with its stub text, its row number and the data cells; the reporting-unit
// label, title, notes and item boxes as boxes around it. Fixed texts of data
// cells are written into the generated cells.
struct StandardLayoutSpec {
  std::vector<std::string> captions;  // UTF-8; one per data column
  std::vector<std::string> units;     // UTF-8; may be shorter than captions
  std::vector<std::string> rowNames;  // UTF-8; one per data row
  // Fixed texts of data cells: {row (1-based), column (1-based), UTF-8 text}.
  struct Fixed {
    int row, column;
    std::string text;
  };
  std::vector<Fixed> fixedTexts;
  // Display length of every column: the column is 8 x length + 16 pixels wide.
  std::uint8_t columnLength = 8;
};
// The table definition a layout plan is generated from (texts GB2312).
RepDefinition definitionOf(const StandardLayoutSpec& plan);
LayoutSketch standardLayout(const StandardLayoutSpec& plan);
// The generated layout of a definition; throws std::runtime_error when the
// layout control refuses the definition.
LayoutSketch standardLayout(const RepDefinition& def, const std::vector<StandardLayoutSpec::Fixed>& fixedTexts = {});
// Cell counts of a standard layout of c columns and r rows: head cells
// (before the data rows) and all cells; its line count is r + 4.
inline int standardHeadCells(int c) { return 3 * c + 3; }
inline int standardCellCount(int c, int r) { return standardHeadCells(c) + r * (c + 2); }

// Where a standard layout's parts are, read from the sketch: the table's
// rectangle, the left edges of its label row (stub, 序号, the columns) and
// the tops of its lines.
struct StandardGeometry {
  LayoutRect table;
  std::vector<std::int32_t> columnLefts;  // stub, 序号, data columns; then the right edge
  std::vector<std::int32_t> lineYs;       // top, unit row, label row, data rows, bottom
  std::int32_t dataLeft() const { return columnLefts.at(2); }
  std::int32_t dataTop() const { return lineYs.at(3); }
  // The rectangle of data cell (row, column), both 1-based.
  LayoutRect dataCell(int row, int column) const;
};
StandardGeometry geometryOf(const LayoutSketch& standard);

// The sketch of a layout model as the layout file would hold it: its lines,
// its cells with their texts, border types, fonts, alignments and the three
// further attribute words, its text
// boxes and its supplementary-item boxes. With the definition's items (in
// the boxes' order) each item is written as the layout editor writes it:
// the item's type, width and decimals, its unit text 8 x width + 16 pixels
// behind the name (the reader then sizes the box from these); without them
// the boxes are placed so that the reader gives back their rectangles.
LayoutSketch sketchOfModel(const TCBETABModel& model, const std::vector<RepItemDef>* items = nullptr);

// A layout of one row of `headCells` equal cells over the full width, then
// `rows` rows of columns + 2 cells, each cell's text its file number ("1",
// "2", ...), when numberTexts is set.
LayoutSketch blockLayout(int headCells, int columns, int rows, bool numberTexts);

}  // namespace testsupport
