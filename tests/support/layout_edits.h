#pragma once
// The editing operations of the layout editor, each applied to a generated
// analysis layout (stub head over two head rows, a caption and a unit cell per
// column item, the label row "甲", "序号", "1", "2", ..., one data row) the way
// the operator does it: a line tool stroked in a cell, a cell clicked and a
// line deleted, a block dragged and merged, a head row added or removed, a
// text box inserted. Each operation calls what the editor's button or menu
// entry calls. Cells are found by the texts the generator writes, so the
// table fits any generated layout with at least two column items.
#include "platform/text/gb2312.h"
#include "support/pointer.h"
#include "tables/control/cbetab.h"

#include <QPoint>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The first cell in file order whose text, blanks removed, is `utf8`; -1 when
// none.
inline std::int32_t cellReading(const TCBETABModel& m, const char* utf8) {
  const std::string want = text::gbLiteral(utf8);
  std::int32_t found = noSlot;
  int lines = 0;
  for (const hx* l = m.firstLine; l && found == noSlot && lines <= m.pool().slotCount(); l = l->next, ++lines)
    m.walkTopChain(l->firstBelow, [&](std::int32_t s) {
      if (found == noSlot && text::trim(m.pool().at(s)->text) == want) found = s;
    });
  return found;
}

// A client point inside a cell, at fractions of its width and height.
inline QPoint pointIn(const TCBETABModel& m, std::int32_t slot, double fx = 0.5, double fy = 0.5) {
  const bx* c = m.pool().at(slot);
  return {m.originX + c->left + static_cast<int>((c->right - c->left) * fx),
          m.originY + c->top + static_cast<int>((c->bottom - c->top) * fy)};
}

// The cells of the generated layout the operations work in.
struct GeneratedCells {
  explicit GeneratedCells(const TCBETAB& t)
      : stubHead(t.firstLine ? t.firstLine->firstBelow : noSlot),
        caption1(cellReading(t, "产值")),
        caption2(cellReading(t, "人数")),
        marker(cellReading(t, "甲")),
        sequence(cellReading(t, "序号")),
        label1(cellReading(t, "1")),
        label2(cellReading(t, "2")),
        unit1(t.GetUpCell(label1)),
        unit2(t.GetUpCell(label2)),
        dataStub(t.GetDownCell(marker)),
        dataSequence(t.GetDownCell(sequence)),
        data1(t.GetDownCell(label1)),
        data2(t.GetDownCell(label2)) {}
  std::int32_t stubHead, caption1, caption2, marker, sequence, label1, label2, unit1, unit2, dataStub,
      dataSequence, data1, data2;
};

struct LayoutEdit {
  const char* name;
  std::function<void(TCBETAB&, Pointer&)> apply;
};

// A line tool (5 vertical, 6 horizontal) stroked at a client point.
inline void stroke(TCBETAB& t, Pointer& p, int tool, QPoint at) {
  t.SetMsg(tool);
  p.press(at);
  p.move(at + QPoint(tool == 6 ? 2 : 0, tool == 5 ? 2 : 0));
  p.release(at);
}

inline void verticalIn(TCBETAB& t, Pointer& p, std::int32_t cell, double fx = 0.4) {
  stroke(t, p, 5, pointIn(t, cell, fx, 0.5));
}
inline void horizontalIn(TCBETAB& t, Pointer& p, std::int32_t cell, double fy = 0.5) {
  stroke(t, p, 6, pointIn(t, cell, 0.5, fy));
}

// The stub head split at the height of the unit row: the line runs on into
// the line above the units.
inline void splitStubHeadAtUnitRow(TCBETAB& t, Pointer& p) {
  const GeneratedCells g(t);
  stroke(t, p, 6, {pointIn(t, g.stubHead).x(), t.originY + t.pool().at(g.unit1)->top});
}

// Clicks a cell (it opens) and runs the delete-line command on it.
inline void deleteBeside(TCBETAB& t, Pointer& p, std::int32_t cell, bool vertical) {
  p.click(pointIn(t, cell));
  if (vertical)
    t.DeleteShortVx();
  else
    t.DeleteShorthx();
}

inline const std::vector<LayoutEdit>& layoutEdits() {
  using G = GeneratedCells;
  static const std::vector<LayoutEdit> edits = {
      {"插竖线 in the data row's stub cell", [](TCBETAB& t, Pointer& p) { verticalIn(t, p, G(t).dataStub); }},
      {"插竖线 in the data row's stub cell, 插横线 in the stub head at the unit row",
       [](TCBETAB& t, Pointer& p) {
         verticalIn(t, p, G(t).dataStub);
         splitStubHeadAtUnitRow(t, p);
       }},
      {"插横线 in the stub head at the unit row", splitStubHeadAtUnitRow},
      {"插横线 in the stub head above the unit row",
       [](TCBETAB& t, Pointer& p) { horizontalIn(t, p, G(t).stubHead, 0.25); }},
      {"插竖线 in the stub head", [](TCBETAB& t, Pointer& p) { verticalIn(t, p, G(t).stubHead, 0.3); }},
      {"插横线 in the data row's stub cell", [](TCBETAB& t, Pointer& p) { horizontalIn(t, p, G(t).dataStub); }},
      {"插竖线 in 序号 of the data row", [](TCBETAB& t, Pointer& p) { verticalIn(t, p, G(t).dataSequence); }},
      {"插竖线 in a caption", [](TCBETAB& t, Pointer& p) { verticalIn(t, p, G(t).caption1); }},
      {"插横线 in a caption", [](TCBETAB& t, Pointer& p) { horizontalIn(t, p, G(t).caption2); }},
      {"插竖线 in a unit cell", [](TCBETAB& t, Pointer& p) { verticalIn(t, p, G(t).unit1); }},
      {"插横线 in a unit cell", [](TCBETAB& t, Pointer& p) { horizontalIn(t, p, G(t).unit2); }},
      {"插竖线 in a label cell", [](TCBETAB& t, Pointer& p) { verticalIn(t, p, G(t).label1); }},
      {"插竖线 in a data cell", [](TCBETAB& t, Pointer& p) { verticalIn(t, p, G(t).data1); }},
      {"插横线 in a data cell", [](TCBETAB& t, Pointer& p) { horizontalIn(t, p, G(t).data2); }},
      {"删竖线 between the data row's stub and 序号",
       [](TCBETAB& t, Pointer& p) { deleteBeside(t, p, G(t).dataStub, true); }},
      {"删竖线 between two data cells", [](TCBETAB& t, Pointer& p) { deleteBeside(t, p, G(t).data1, true); }},
      {"删竖线 between two unit cells", [](TCBETAB& t, Pointer& p) { deleteBeside(t, p, G(t).unit1, true); }},
      {"删竖线 between two captions", [](TCBETAB& t, Pointer& p) { deleteBeside(t, p, G(t).caption1, true); }},
      {"删横线 under a caption", [](TCBETAB& t, Pointer& p) { deleteBeside(t, p, G(t).caption1, false); }},
      {"删横线 under a label cell", [](TCBETAB& t, Pointer& p) { deleteBeside(t, p, G(t).label2, false); }},
      {"融合单元 of both captions",
       [](TCBETAB& t, Pointer& p) {
         const G g(t);
         p.press(pointIn(t, g.caption1));
         p.move(pointIn(t, g.caption2));
         p.release(pointIn(t, g.caption2));
         t.makeToOne();
       }},
      {"表头加深", [](TCBETAB& t, Pointer&) { t.insertTabHead(); }},
      {"表头加深 then 表头紧缩",
       [](TCBETAB& t, Pointer&) {
         t.insertTabHead();
         t.deleteOneRow();
       }},
      {"插入文字框", [](TCBETAB& t, Pointer&) { t.insertEditBox(); }},
  };
  return edits;
}

// Applies an edit as the operator does and closes the open cell, so that its
// text is back in the layout.
inline void applyEdit(const LayoutEdit& edit, TCBETAB& t) {
  Pointer pointer(t);
  edit.apply(t, pointer);
  t.SetMsg(0);
}

}  // namespace testsupport
