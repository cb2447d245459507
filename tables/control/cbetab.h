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
//   cbetab_cell_edit.cpp  editing a cell's, a text box's or an item box's
//                      text with the one editor; moving and sizing boxes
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
#include <string_view>
#include <utility>
#include <vector>

class QPainter;
class QScrollBar;
class TQZEDIT;
class TStretchHandle;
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

  // --- cell editing (cbetab_cell_edit.cpp) ----------------------------------
  // One object at a time is open for editing: a cell (activeCell) or a box
  // (its `active` is 1). Its text lives in the editor while it is open and
  // goes back into the record when it is closed; whatever is open is closed,
  // its text stored, before anything else is opened.
  //
  // Opens a cell: the editor over it, loaded with its text, font and
  // alignment, shown and focused (curCell/curSlot take the cell). Nothing
  // for -1. The caller sets activeCell.
  void ActiveCell(std::int32_t slot);
  // Closes a cell: its text becomes the editor's (none when the editor is
  // empty), the editor is hidden and activeCell is -1. Nothing for -1.
  void UnActiveCell(std::int32_t slot);
  // Opens a text box or an item box (the active cell, or another open box,
  // is closed first); nothing when it is open already. Returns the box.
  bx* ActiveEditBox(bx* box);
  // Closes the open box: a text box takes the editor's text, an item box's
  // text is left as it is (display mode builds it from the data).
  void UnActiveEditBox();
  // A new free text box at a client rectangle with the text in the font
  // height, appended to textBoxes and opened. Null (nothing made) for an
  // empty rectangle.
  bx* CreateEditBox(const LayoutRect& clientRect, std::string_view text, int fontHeight);
  // Gives a record (or the cell of a slot) its own text layout of `text`
  // and a font when it has none; nothing when it has a layout already. The
  // record's text is not changed.
  void PutCellText(bx& record, std::string_view text);
  void PutCellText(std::int32_t slot, std::string_view text);
  // The editor's double-click: while a box (not a cell) is open, the sizing
  // handles are laid around it.
  void OnEditDblClick();
  // The sizing handles were released: the open box takes their rectangle
  // and the editor follows it. Nothing when no box is open.
  void OnStretchMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y);
  // Lays the sizing handles around the editor (over the open box), kept
  // inside the client area.
  void attachHandlesToEditor();
  // The sizing handles of the open box (a hidden child while detached).
  TStretchHandle* stretchHandle = nullptr;
  // The first open text box, else the first open item box; null when none.
  bx* openBox() const;

 private:
  // Ends every editing without storing anything (the layout is being emptied).
  void endEditing() override;
  void wireCellEditing();
  // Loads the editor with a record and lays it over it, shown and focused.
  void openEditorOver(const bx& record);
  // The text a record keeps from the editor, when the editor holds it.
  std::string textFromEditor(const std::string& original) const;
  // What the editor holds: a cell's slot or a box (at most one of them).
  std::int32_t editorCell_ = noSlot;
  const bx* editorBox_ = nullptr;
  std::string editorLoaded_;  // the editor's text right after loading

 public:
  // --- scrolling (cbetab_scroll.cpp) ----------------------------------------
  // Scroll codes as the scroll bars send them (grid_scroll_codes.h).
  void WMHScroll(int code, int pos);
  void WMVScroll(int code, int pos);
  // Scrolling detaches the sizing handles and closes the box they framed.
  void closeFramedBox();

  // --- export (cbetab_export.cpp) -------------------------------------------
  // Writes the table as GB2312 box-drawing text (with the current unit's
  // data rows when the layout hosts a grid), then beeps and says "文本转换完毕".
  // The file is replaced only when the new one is written whole; otherwise
  // the old one stays and the failure is reported. True when written.
  bool TurnTable(const std::string& path);
  // Writes the data-entry face as an HTML page; nothing in edit mode. The file
  // is replaced only when written whole; a failure is reported. True when
  // written.
  bool TurnTableToHTM(const std::string& path);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void scrollBarsChanged() override;

  // --- structure edits (cbetab_structure.cpp) --------------------------------
  // Repaints what an edge move or line edit moved; the editor lets go of a
  // cell that was merged away (its text went with the cell), so nothing
  // typed there can land in whatever cell takes the slot next.
  void invalidateClient(int x, int y) override;
  void cellRemoved(std::int32_t slot) override;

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
