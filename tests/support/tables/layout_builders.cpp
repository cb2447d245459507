/*
 * Turns layout sketches into layout-file bytes and derives sketches from the layout control. place
 * assigns each cell to the line under its top-left corner and to the one under its bottom-left
 * corner. From that, layoutImage numbers the cells, links the neighbours and writes everything
 * through the codec. standardLayout writes a definition into a scratch table directory, lets the
 * control generate the table, patches fixed texts in and reads the model back with sketchOfModel.
 * geometryOf and blockLayout give tests coordinates and simple grids.
 */
#include "support/tables/layout_builders.h"

#include "platform/text/gb2312.h"
#include "platform/os/atomic_file.h"
#include "tables/layout/layout_attributes.h"
#include "tables/control/cbetab.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/head_page_setup.h"
#include "tables/layout/layout_codec.h"

#include <QTemporaryDir>
#include <filesystem>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace testsupport {

std::string gb(const char* utf8) {
  auto s = text::encode(QString::fromUtf8(utf8));
  // Throws std::invalid_argument rather than return bytes for a text that text::encode cannot map.
  if (!s) throw std::invalid_argument("text has no GB2312 form");
  return *s;
}

namespace {

struct Placed {
  std::vector<std::vector<int>> below;  // per line: cell indexes hanging from it, left to right
  std::vector<std::vector<int>> above;  // per line: cell indexes standing on it
};

// Only the given corner is tested. The first line in list order at that y whose half-open span
// [left, right) holds x wins, so a cell starting exactly at one segment's right end belongs to the
// next segment.
int lineAt(const LayoutSketch& s, std::int32_t y, std::int32_t x) {
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const auto& l = s.lines[i];
    if (l.y == y && l.left <= x && x < l.right) return static_cast<int>(i);
  }
  throw std::invalid_argument("sketch cell has no line at its edge");
}

Placed place(const LayoutSketch& s) {
  Placed p;
  p.below.resize(s.lines.size());
  p.above.resize(s.lines.size());
  for (std::size_t c = 0; c < s.cells.size(); ++c) {
    const auto& r = s.cells[c].rect;
    p.below[static_cast<std::size_t>(lineAt(s, r.top, r.left))].push_back(static_cast<int>(c));
    p.above[static_cast<std::size_t>(lineAt(s, r.bottom, r.left))].push_back(static_cast<int>(c));
  }
  // Sorting by left edge makes each list read left to right, which gives both the file order and
  // the neighbour order.
  auto byLeft = [&](int a, int b) { return s.cells[static_cast<std::size_t>(a)].rect.left <
                                           s.cells[static_cast<std::size_t>(b)].rect.left; };
  for (auto& v : p.below) std::sort(v.begin(), v.end(), byLeft);
  for (auto& v : p.above) std::sort(v.begin(), v.end(), byLeft);
  return p;
}

}  // namespace

std::vector<SketchCell> cellsInFileOrder(const LayoutSketch& s) {
  Placed p = place(s);
  std::vector<SketchCell> out;
  for (const auto& v : p.below)
    for (int c : v) out.push_back(s.cells[static_cast<std::size_t>(c)]);
  return out;
}

std::vector<std::uint8_t> layoutImage(const LayoutSketch& s) {
  Placed p = place(s);
  std::vector<int> order;  // file order of sketch cells
  for (const auto& v : p.below) order.insert(order.end(), v.begin(), v.end());
  std::map<int, std::int16_t> number;
  // Numbers start at 1 and run line by line in list order, which leaves 0 free to mean no
  // neighbour.
  for (std::size_t i = 0; i < order.size(); ++i) number[order[i]] = static_cast<std::int16_t>(i + 1);
  auto numberOf = [&](const std::vector<int>& v, std::ptrdiff_t k) -> std::int16_t {
    if (k < 0 || k >= static_cast<std::ptrdiff_t>(v.size())) return 0;
    return number[v[static_cast<std::size_t>(k)]];
  };

  TDOSRead codec;
  codec.NewMem();
  codec.SethengStartAddr();
  // Each group of records is written after its Set...Addr call, in this order: lines, base cells,
  // expanded cells, text boxes, cell texts, items. The table head comes last, once all the counts
  // are known.
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    hengStruct h;
    h.left = static_cast<std::int16_t>(s.lines[i].left);
    h.right = static_cast<std::int16_t>(s.lines[i].right);
    h.y = static_cast<std::int16_t>(s.lines[i].y);
    h.firstBelow = numberOf(p.below[i], 0);
    h.firstAbove = numberOf(p.above[i], 0);
    codec.SaveHeng(h);
  }
  // Neighbours along the top and the bottom line of each cell.
  std::map<int, std::pair<std::int16_t, std::int16_t>> topLinks, bottomLinks;
  // first is the right neighbour and second the left: a line holding cells numbered 3 and 4 gives
  // cell 3 {4, 0} and cell 4 {0, 3}.
  for (const auto& v : p.below)
    for (std::size_t k = 0; k < v.size(); ++k)
      topLinks[v[k]] = {numberOf(v, static_cast<std::ptrdiff_t>(k) + 1),
                        numberOf(v, static_cast<std::ptrdiff_t>(k) - 1)};
  for (const auto& v : p.above)
    for (std::size_t k = 0; k < v.size(); ++k)
      bottomLinks[v[k]] = {numberOf(v, static_cast<std::ptrdiff_t>(k) + 1),
                           numberOf(v, static_cast<std::ptrdiff_t>(k) - 1)};
  codec.SetBaseStructAddr();
  for (int c : order) {
    const auto& r = s.cells[static_cast<std::size_t>(c)].rect;
    baseStruct b;
    b.cellNo = number[c];
    b.left = static_cast<std::uint16_t>(r.left);
    b.top = static_cast<std::uint16_t>(r.top);
    b.right = static_cast<std::uint16_t>(r.right);
    b.bottom = static_cast<std::uint16_t>(r.bottom);
    b.nextBottom = bottomLinks[c].first;
    b.prevBottom = bottomLinks[c].second;
    b.nextTop = topLinks[c].first;
    b.prevTop = topLinks[c].second;
    codec.SaveBaseCell(b);
  }
  codec.SetexpandStructAddr();
  for (int c : order) {
    const auto& cell = s.cells[static_cast<std::size_t>(c)];
    Ver100_expandStruct a;
    a.cellNo = number[c];
    // Font size and font height both take the sketch's fontHeight, and valueA is always 1.
    a.fontSize = a.fontHeight = cell.fontHeight;
    a.faceCode = cell.faceCode;
    a.alignCode = cell.alignCode;
    a.valueA = 1;
    a.valueD = cell.valueD;
    a.valueE = cell.valueE;
    a.valueF = cell.valueF;
    a.topType = cell.topType;
    a.bottomType = cell.bottomType;
    a.leftType = cell.leftType;
    a.rightType = cell.rightType;
    codec.SaveExpandCell(a);
  }
  codec.SetEditBoxAddr(static_cast<int>(s.textBoxes.size()));
  for (const auto& box : s.textBoxes) {
    editBox e;
    e.left = static_cast<std::uint16_t>(box.rect.left);
    e.top = static_cast<std::uint16_t>(box.rect.top);
    e.right = static_cast<std::uint16_t>(box.rect.right);
    e.bottom = static_cast<std::uint16_t>(box.rect.bottom);
    e.alignCode = box.alignCode;
    e.faceCode = box.faceCode;
    e.fontHeight = box.fontHeight;
    e.textLength = static_cast<std::int16_t>(box.text.size());
    codec.SaveEditBoxs(e, box.text);
  }
  codec.SettextAddr();
  for (int c : order) {
    const auto& t = s.cells[static_cast<std::size_t>(c)].text;
    // Cells without text get no text record; a cell with text is keyed by its file number.
    if (t.empty()) continue;
    codec.SaveText({number[c], dataKindCellText, 1, static_cast<std::int16_t>(t.size())}, t);
  }
  codec.SetotherAddr();
  // Item records carry no cell number.
  for (const auto& item : s.items) codec.SaveOtherInput({0, dataKindItem, 0, 0}, item);

  tableHead h;
  h.cellCount = static_cast<std::int32_t>(order.size());
  h.lineCount = static_cast<std::int32_t>(s.lines.size());
  h.textBoxCount = static_cast<std::int32_t>(s.textBoxes.size());
  h.itemCount = static_cast<std::int32_t>(s.items.size());
  putPageSetup(h, s.page);
  codec.saveTableHead(h, s.page.customWidth, s.page.customHeight);
  return codec.GetMem();
}

bool writeLayoutFile(const std::string& path, const LayoutSketch& sketch) {
  auto image = layoutImage(sketch);
  // Returns whatever os::writeFileAtomic reports for the whole image.
  return os::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

RepDefinition definitionOf(const StandardLayoutSpec& plan) {
  RepDefinition def;
  for (std::size_t j = 0; j < plan.captions.size(); ++j) {
    RepColumnDef c;
    // Codes run A1, A2, ... by position. A column past the end of units gets neither unit nor
    // showUnit.
    c.code = "A" + std::to_string(j + 1);
    c.name = gb(plan.captions[j].c_str());
    c.width = plan.columnLength;
    if (j < plan.units.size()) c.unit = c.showUnit = gb(plan.units[j].c_str());
    def.columns.push_back(c);
  }
  for (const auto& name : plan.rowNames) {
    RepRowDef r;
    r.text = gb(name.c_str());
    def.rows.push_back(r);
  }
  return def;
}

LayoutSketch standardLayout(const StandardLayoutSpec& plan) {
  return standardLayout(definitionOf(plan), plan.fixedTexts);
}

LayoutSketch standardLayout(const RepDefinition& def, const std::vector<StandardLayoutSpec::Fixed>& fixedTexts) {
  // The control reads the definition from a table directory, as the layout
  // editor does: a scratch one holds it.
  QTemporaryDir dir;
  // The directory and its files are removed when dir goes out of scope, after the model has been
  // read into a sketch.
  const std::string root = dir.path().toStdString() + "/";
  const std::string code = "T00001";
  std::filesystem::create_directories(root + code);
  if (!dir.isValid() || !writeRepFile(root + code + "/" + code + ".rep", def))
    throw std::runtime_error("the scratch definition cannot be written");
  diskTab disk(nullptr);
  disk.setPath(root);
  disk.setTableRow(code, "T", '2', '1', '1', 'A');
  // The control finds the table through the global CurDiskTab. It points at the scratch disk only
  // for autoMakeTable and is restored before the result is checked.
  diskTab* const kept = CurDiskTab;
  CurDiskTab = &disk;
  TCBETAB tab(nullptr, false);
  const int made = tab.autoMakeTable(0);
  CurDiskTab = kept;
  if (!made) throw std::runtime_error("the layout control refused the definition");

  // Fixed texts: data row i hangs from line i + 2, data column j is the cell
  // j + 1 of its chain.
  for (const auto& f : fixedTexts) {
    const hx* line = tab.firstLine;
    for (int k = 0; line && k < f.row + 2; ++k) line = line->next;
    std::vector<std::int32_t> chain;
    if (line) tab.walkTopChain(line->firstBelow, [&](std::int32_t s) { chain.push_back(s); });
    // Chain entries 0 and 1 are the stub and 序号 cells. With 3 data columns the chain has 5
    // entries: column 3 reads entry 4, and column 4 would throw.
    if (f.row < 1 || f.column < 1 || static_cast<std::size_t>(f.column) + 1 >= chain.size())
      throw std::invalid_argument("fixed text outside the data cells");
    bx cell;
    const std::int32_t slot = chain[static_cast<std::size_t>(f.column) + 1];
    // The cell is read, changed and saved back to the same slot.
    tab.readVMMCell(slot, cell);
    cell.text = gb(f.text.c_str());
    tab.saveVMMCell(slot, cell);
  }
  return sketchOfModel(tab, &def.items);
}

LayoutRect StandardGeometry::dataCell(int row, int column) const {
  // Row 1, column 1 spans columnLefts[2] to [3] and lineYs[3] to [4]; at() throws
  // std::out_of_range beyond the table.
  return {columnLefts.at(static_cast<std::size_t>(column) + 1), lineYs.at(static_cast<std::size_t>(row) + 2),
          columnLefts.at(static_cast<std::size_t>(column) + 2), lineYs.at(static_cast<std::size_t>(row) + 3)};
}

StandardGeometry geometryOf(const LayoutSketch& s) {
  if (s.lines.size() < 4) throw std::invalid_argument("not a standard layout");
  StandardGeometry g;
  for (const auto& l : s.lines) g.lineYs.push_back(l.y);
  const std::int32_t labelY = s.lines[2].y;
  // Cells whose top lies on the label line, taken in file order, give the left edges from left to
  // right; the top line's right end then closes the list.
  for (const auto& c : cellsInFileOrder(s))
    if (c.rect.top == labelY) g.columnLefts.push_back(c.rect.left);
  g.columnLefts.push_back(s.lines[0].right);
  // Horizontally the table runs between the top line's ends, and vertically from the first line to
  // the last.
  g.table = {s.lines[0].left, s.lines.front().y, s.lines[0].right, s.lines.back().y};
  return g;
}

LayoutSketch sketchOfModel(const TCBETABModel& m, const std::vector<RepItemDef>* items) {
  LayoutSketch s;
  // Lines come from the model's linked list and cells from each line's top chain, so the sketch
  // lists cells in file order.
  for (const hx* l = m.firstLine; l; l = l->next) {
    s.lines.push_back({l->left, l->y, l->right});
    m.walkTopChain(l->firstBelow, [&](std::int32_t slot) {
      const bx& c = *m.pool().at(slot);
      SketchCell sc;
      sc.rect = c.rect();
      sc.text = c.text;
      sc.topType = c.topType;
      sc.bottomType = c.bottomType;
      sc.leftType = c.leftType;
      sc.rightType = c.rightType;
      sc.fontHeight = static_cast<std::int16_t>(c.fontHeight);
      sc.faceCode = static_cast<std::int16_t>(faceCodeForName(c.fontName));
      sc.alignCode = static_cast<std::int16_t>(alignCodeFor(c.align));
      sc.valueD = static_cast<std::int16_t>(c.attr4);
      sc.valueE = static_cast<std::int16_t>(c.attr6);
      // valueE takes attr6 and valueF takes attr5.
      sc.valueF = static_cast<std::int16_t>(c.attr5);
      s.cells.push_back(sc);
    });
  }
  for (const auto& b : m.textBoxes) {
    SketchTextBox t;
    t.rect = b->rect();
    t.text = b->text;
    t.alignCode = static_cast<std::int16_t>(alignCodeFor(b->align));
    t.faceCode = static_cast<std::int16_t>(faceCodeForName(b->fontName));
    t.fontHeight = static_cast<std::int16_t>(b->fontHeight);
    s.textBoxes.push_back(t);
  }
  for (std::size_t k = 0; k < m.itemBoxes.size(); ++k) {
    const bx& b = *m.itemBoxes[k];
    others o;
    o.code = b.itemField;
    o.typeLetter = 'C';
    o.name = b.itemName;
    o.unit = b.itemUnit;
    o.nameX = static_cast<std::int16_t>(b.left);
    o.nameY = o.nameEndY = o.unitY = static_cast<std::int16_t>(b.top);
    // The name is counted as 8 pixels per byte: a 4-byte name at left 100 ends at 132.
    o.nameEndX = static_cast<std::int16_t>(b.left + 8 * static_cast<int>(o.name.size()));
    // Definitions pair with boxes by index; boxes beyond the list fall back to the
    // rectangle-preserving placement.
    if (items && k < items->size()) {
      const RepItemDef& def = (*items)[k];
      o.typeLetter = static_cast<unsigned char>(def.type);
      o.width = def.width;
      o.decimals = def.dec;
      // With width 10, the unit starts at 132 + 80 + 16 = 228.
      o.unitX = static_cast<std::int16_t>(o.nameEndX + 8 * o.width + 16);
    } else {
      // The reader gives the box a right edge 40 pixels behind the unit
      // text and width + 2 blanks between name and unit.
      o.width = 28;
      // A box with right edge 400 and a 2-byte unit gets its unit at 344.
      o.unitX = static_cast<std::int16_t>(b.right - 40 - 8 * static_cast<int>(o.unit.size()));
    }
    s.items.push_back(o);
  }
  return s;
}

LayoutSketch blockLayout(int headCells, int columns, int rows, bool numberTexts) {
  LayoutSketch s;
  const std::int32_t w = 40, h = 30, x0 = 56, y0 = 120;
  const std::int32_t right = x0 + (columns + 2) * w;
  // Makes rows + 2 lines: the top line, the one under the head row, and one under each data row.
  for (int i = 0; i <= rows + 1; ++i) s.lines.push_back({x0, y0 + i * h, right});
  int number = 0;
  auto add = [&](std::int32_t l, std::int32_t t, std::int32_t rt) {
    SketchCell sc;
    sc.rect = {l, t, rt, t + h};
    // Cells are added line by line and left to right, so each text equals the cell's file number.
    if (numberTexts) sc.text = std::to_string(++number);
    s.cells.push_back(sc);
  };
  // Integer division can leave a remainder, which the last head cell absorbs by stretching to
  // right. For example, 3 columns give a 200-pixel table, head cells 66 wide, and a last one 68
  // wide.
  const std::int32_t headW = (right - x0) / headCells;
  for (int k = 0; k < headCells; ++k)
    add(x0 + k * headW, y0, k == headCells - 1 ? right : x0 + (k + 1) * headW);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns + 2; ++j) add(x0 + j * w, y0 + (i + 1) * h, x0 + (j + 1) * w);
  return s;
}

}  // namespace testsupport
