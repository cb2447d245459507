#include "support/tables/layout_builders.h"

#include "platform/text/gb2312.h"
#include "platform/os/atomic_file.h"
#include "tables/layout/layout_attributes.h"
#include "tables/layout/layout_codec.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace testsupport {

std::string gb(const char* utf8) {
  auto s = text::encode(QString::fromUtf8(utf8));
  if (!s) throw std::invalid_argument("text has no GB2312 form");
  return *s;
}

namespace {

struct Placed {
  std::vector<std::vector<int>> below;  // per line: cell indexes hanging from it, left to right
  std::vector<std::vector<int>> above;  // per line: cell indexes standing on it
};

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
  for (std::size_t i = 0; i < order.size(); ++i) number[order[i]] = static_cast<std::int16_t>(i + 1);
  auto numberOf = [&](const std::vector<int>& v, std::ptrdiff_t k) -> std::int16_t {
    if (k < 0 || k >= static_cast<std::ptrdiff_t>(v.size())) return 0;
    return number[v[static_cast<std::size_t>(k)]];
  };

  TDOSRead codec;
  codec.NewMem();
  codec.SethengStartAddr();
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
    if (t.empty()) continue;
    codec.SaveText({number[c], dataKindCellText, 1, static_cast<std::int16_t>(t.size())}, t);
  }
  codec.SetotherAddr();
  for (const auto& item : s.items) codec.SaveOtherInput({0, dataKindItem, 0, 0}, item);

  tableHead h;
  h.cellCount = static_cast<std::int32_t>(order.size());
  h.lineCount = static_cast<std::int32_t>(s.lines.size());
  h.textBoxCount = static_cast<std::int32_t>(s.textBoxes.size());
  h.itemCount = static_cast<std::int32_t>(s.items.size());
  h.orientation = s.page.orientation;
  h.zoom = s.page.zoom;
  h.paperCode = s.page.paperCode;
  h.margins = s.page.margins;
  h.centring = s.page.centring;
  h.spare1 = s.page.spare1;
  h.spare2 = s.page.spare2;
  codec.saveTableHead(h, s.page.customWidth, s.page.customHeight);
  return codec.GetMem();
}

bool writeLayoutFile(const std::string& path, const LayoutSketch& sketch) {
  auto image = layoutImage(sketch);
  return os::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

LayoutSketch standardLayout(const StandardLayoutSpec& plan) {
  LayoutSketch s;
  const int c = static_cast<int>(plan.captions.size());
  const int r = static_cast<int>(plan.rowNames.size());
  const std::int32_t x0 = plan.left;
  const std::int32_t xData = x0 + plan.stubWidth + plan.seqWidth;
  const std::int32_t right = xData + c * plan.columnWidth;
  const std::int32_t y0 = plan.top;
  const std::int32_t y1 = y0 + plan.captionHeight;
  const std::int32_t y2 = y1 + plan.unitHeight;
  const std::int32_t y3 = y2 + plan.labelHeight;

  s.lines.push_back({x0, y0, right});
  s.lines.push_back({xData, y1, right});
  s.lines.push_back({x0, y2, right});
  s.lines.push_back({x0, y3, right});
  for (int i = 1; i <= r; ++i) s.lines.push_back({x0, y3 + i * plan.rowHeight, right});

  auto cell = [&](std::int32_t l, std::int32_t t, std::int32_t rt, std::int32_t b, std::string text) {
    SketchCell sc;
    sc.rect = {l, t, rt, b};
    sc.text = std::move(text);
    sc.topType = t == y0 ? borderThick : borderThin;
    sc.leftType = l == x0 ? borderThick : borderThin;
    sc.rightType = rt == right ? borderThick : borderThin;
    sc.bottomType = b == y3 + r * plan.rowHeight ? borderThick : borderThin;
    s.cells.push_back(sc);
    return &s.cells.back();
  };
  auto colX = [&](int j) { return xData + j * plan.columnWidth; };

  cell(x0, y0, xData, y2, gb(plan.corner.c_str()));
  for (int j = 0; j < c; ++j) cell(colX(j), y0, colX(j + 1), y1, gb(plan.captions[static_cast<std::size_t>(j)].c_str()));
  for (int j = 0; j < c; ++j) {
    std::string unit = j < static_cast<int>(plan.units.size()) ? gb(plan.units[static_cast<std::size_t>(j)].c_str()) : "";
    cell(colX(j), y1, colX(j + 1), y2, unit);
  }
  cell(x0, y2, x0 + plan.stubWidth, y3, gb("甲"));
  cell(x0 + plan.stubWidth, y2, xData, y3, gb("序号"));
  for (int j = 0; j < c; ++j) cell(colX(j), y2, colX(j + 1), y3, std::to_string(j + 1));
  for (int i = 0; i < r; ++i) {
    const std::int32_t t = y3 + i * plan.rowHeight;
    const std::int32_t b = t + plan.rowHeight;
    cell(x0, t, x0 + plan.stubWidth, b, gb(plan.rowNames[static_cast<std::size_t>(i)].c_str()))->alignCode = 0;
    cell(x0 + plan.stubWidth, t, xData, b, "");
    for (int j = 0; j < c; ++j) {
      std::string fixed;
      for (const auto& f : plan.fixedTexts)
        if (f.row == i + 1 && f.column == j + 1) fixed = gb(f.text.c_str());
      cell(colX(j), t, colX(j + 1), b, fixed)->alignCode = 2;
    }
  }
  return s;
}

LayoutSketch sketchOfModel(const TCBETABModel& m) {
  LayoutSketch s;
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
  for (const auto& b : m.itemBoxes) {
    others o;
    o.code = b->itemField;
    o.typeLetter = 'C';
    o.name = b->itemName;
    o.unit = b->itemUnit;
    // The reader gives the box a right edge 40 pixels behind the unit text
    // and width + 2 blanks between name and unit.
    o.width = 28;
    o.nameX = static_cast<std::int16_t>(b->left);
    o.nameY = o.nameEndY = o.unitY = static_cast<std::int16_t>(b->top);
    o.nameEndX = static_cast<std::int16_t>(b->left + 8 * static_cast<int>(o.name.size()));
    o.unitX = static_cast<std::int16_t>(b->right - 40 - 8 * static_cast<int>(o.unit.size()));
    s.items.push_back(o);
  }
  return s;
}

LayoutSketch blockLayout(int headCells, int columns, int rows, bool numberTexts) {
  LayoutSketch s;
  const std::int32_t w = 40, h = 30, x0 = 56, y0 = 120;
  const std::int32_t right = x0 + (columns + 2) * w;
  for (int i = 0; i <= rows + 1; ++i) s.lines.push_back({x0, y0 + i * h, right});
  int number = 0;
  auto add = [&](std::int32_t l, std::int32_t t, std::int32_t rt) {
    SketchCell sc;
    sc.rect = {l, t, rt, t + h};
    if (numberTexts) sc.text = std::to_string(++number);
    s.cells.push_back(sc);
  };
  const std::int32_t headW = (right - x0) / headCells;
  for (int k = 0; k < headCells; ++k)
    add(x0 + k * headW, y0, k == headCells - 1 ? right : x0 + (k + 1) * headW);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns + 2; ++j) add(x0 + j * w, y0 + (i + 1) * h, x0 + (j + 1) * w);
  return s;
}

}  // namespace testsupport
