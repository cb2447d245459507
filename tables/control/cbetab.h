#pragma once
// `TCBETAB`, the report-table layout control: a window over the layout model
// (cell pool, lines, text boxes and supplementary-item boxes). Data-entry and
// browse windows construct it in display mode (only the cells outside the
// data area are drawn, beside an embedded record grid); the layout editor
// constructs it in edit mode (every cell drawn, scroll bars, structure
// editing).
//
// One class, one concern per file:
//   cbetab.cpp         the window: construction, scroll bars, size
//   cbetab_draw.cpp    painting: border lines, cell texts, boxes, feedback
//   cbetab_items.cpp   supplementary-item box texts from the current unit
//   cbetab_scroll.cpp  scrolling
//   cbetab_structure.cpp  the window's side of structure edits (the edits
//                      themselves are model operations)
// Every operation that decides something works on the model (the base class)
// and draws through whatever painter is bound as the canvas, so it runs into
// a QImage as well as onto the screen.
#include "platform/ui/text_metrics.h"
#include "tables/layout/layout_model.h"

#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QScrollBar;
class TQZEDIT;
struct repItem;

class TCBETAB : public QWidget, public TCBETABModel {
 public:
  TCBETAB(QWidget* parent, bool displayMode);
  ~TCBETAB() override;

  // --- window (cbetab.cpp) --------------------------------------------------
  // The area the layout is drawn in: the widget without its scroll bars.
  QRect clientArea() const;
  // Lays out the scroll bars after a size change.
  void WMSize();
  void ClearAllTable() override;
  TQZEDIT* editor = nullptr;  // the in-cell editor, a hidden child while nothing is edited

  // --- drawing (cbetab_draw.cpp) -------------------------------------------
  // Asks for the layout to be painted again.
  void draw();
  // Paints the whole client area with `p` as the canvas: white, then the
  // layout (in edit mode shifted by the scroll origin), then the
  // exclusive-or feedback. paintEvent does this onto the window; tests and
  // pictures do it into an image.
  void renderTo(QPainter& p, const QRect& client);
  // One border line in a border type; any other type draws nothing.
  void USER_Line(int x0, int y0, int x1, int y1, int type);
  // The text of a cell record inside its rectangle.
  void USER_DrawText(const bx& cell);
  // Toggles the exclusive-or outline of a rectangle in table coordinates:
  // drawn once it shows, drawn again it is gone.
  void DrawXORRect(int left, int top, int right, int bottom);
  // The active cell is shown only by the editor lying over it.
  void DrawActiveRect(const bx&) {}
  void DrawUnActiveRect(const bx&) {}
  // Places the editor over a cell or box: 3 pixels inside its top-left
  // corner, 5 pixels narrower and lower than it.
  void MoveEdit(const bx& record);
  // Outlines toggled by DrawXORRect, in client coordinates.
  const std::vector<QRect>& xorOutlines() const { return xorRects_; }

  // --- supplementary items (cbetab_items.cpp) -------------------------------
  // The text item box j shows in display mode: the definition's caption,
  // the current unit's value right-aligned in the item's width plus two, and
  // the unit.
  std::string itemBoxText(int j);

  // --- scrolling (cbetab_scroll.cpp) ----------------------------------------
  // Scroll codes as the scroll bars send them (grid_scroll_codes.h).
  void WMHScroll(int code, int pos);
  void WMVScroll(int code, int pos);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void scrollBarsChanged() override;

  // --- structure edits (cbetab_structure.cpp) --------------------------------
  // Repaints what an edge move or line edit moved; hides the editor of an
  // active cell that was merged away.
  void invalidateClient(int x, int y) override;
  void activeCellRemoved() override;

 private:
  void drawDisplayMode(const QRect& client);
  void drawEditMode(const QRect& client);
  void drawBoxes();
  // The four edges of a cell (already shifted to where they are drawn):
  // top and left always, bottom only on the table's last line, right only
  // at the table's right end (tested on the unshifted right).
  void drawEdges(const bx& shifted, std::int32_t tableRight);
  void invertRect(const LayoutRect& r);
  const ui::TextMetrics& metricsFor(const ui::FontSpec& font);
  // The definition's supplementary items, read once per layout.
  const std::vector<repItem>& itemDefinitions();
  std::string itemValue(int j) const;
  void layoutScrollBars();

  QScrollBar* hBar_ = nullptr;
  QScrollBar* vBar_ = nullptr;
  QPainter* canvas_ = nullptr;    // bound while painting
  ui::FontSpec canvasFont_{"Fixedsys", 16};
  std::vector<QRect> xorRects_;
  std::map<std::pair<std::string, int>, std::unique_ptr<ui::TextMetrics>> metrics_;
  std::unique_ptr<std::vector<repItem>> itemDefs_;  // null until read
};
