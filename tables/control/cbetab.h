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
//   cbetab_navigation.cpp  moving the open cell, the clipboard
//   cbetab_format.cpp  border types, alignment, font query, column packing
//   cbetab_step_resize.cpp  widening and narrowing a column
//   cbetab_structure.cpp  the window's side of structure edits (the edits
//                      themselves are model operations)
//   cbetab_vlines.cpp  the window's side of merging, head rows, moving the
//                      layout and fonts
//   cbetab_mouse.cpp   set-up, the mouse: cursor, line and edge drags, moving
//                      the table, block selection with auto-scrolling, the
//                      item-box click of data entry (what it decides is in
//                      layout_hit_test.h)
// Every operation that decides something works on the model (the base class)
// and draws through whatever painter is bound as the canvas, so it runs into
// a QImage as well as onto the screen.
#include "platform/ui/text_metrics.h"
#include "tables/layout/layout_model.h"

#include <QLine>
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
class QTimer;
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
  // --- navigation and clipboard (cbetab_navigation.cpp) ---------------------
  // The editor's arrow keys past the edge of its text (messages 2026 to
  // 2029): with a cell open, the neighbouring cell above, below, to the left
  // or to the right is opened instead; nothing otherwise.
  void CMCellMoveUp();
  void CMCellMoveDown();
  void CMCellMoveLeft();
  void CMCellMoveRight();
  // Move the open cell; a beep when there is no cell to go to. Only the
  // layout's own cells are reached (not the rows of an embedded grid).
  void TableItemUp();
  void TableItemDown();
  void TableSHIFTTAB();
  void TableTAB();
  // The cell directly below / above with the same left and right edges, -1
  // when none.
  std::int32_t GetDownCell(std::int32_t slot) const;
  std::int32_t GetUpCell(std::int32_t slot) const;
  // The open cell's text (as the editor holds it) to and from the system
  // clipboard; nothing without an open cell. Cut empties the editor; Paste
  // takes only text, and only text GB2312 can hold.
  void Copy();
  void Cut();
  void Paste();

  // --- formatting (cbetab_format.cpp) ----------------------------------------
  // The border dialog for the open cell; OK stores its four edge types.
  void SetFrameTab();
  // Alignment `flag` (with vertical centre added) for the selected cells,
  // the open cell and the first open text box.
  void TextLinoType(int flag, int = 0);
  // The font of the open cell, else of the first open text box: 1; 0 with
  // the outputs untouched when neither is open.
  int GetFont(std::string& name, int& height) const;
  // Packs the data columns (the cells standing on the head's bottom line,
  // right of the top-left cell) to the width their captions need, keeping
  // the widths from before for RestoreColWidths; text boxes keep their
  // proportional places.
  void GetPackColWidths();
  // Gives back exactly the widths and box places from before the last
  // packing; nothing when nothing was packed.
  void RestoreColWidths();
  // Sets the data columns' widths (one per column; extra entries are not
  // used, missing ones leave their columns as they are).
  void setColWidth(const std::vector<std::int32_t>& widths);
  // Text boxes back to where the last setColWidth found them.
  void restoreEditBox();
  // The widths of the data columns as they are now.
  std::vector<std::int32_t> dataColumnWidths() const;
  // Pixels a text needs: 8 a byte of its longest line (lines end at CR,
  // CR LF or LF); 0 for no text.
  static std::int32_t textWidthPixels(std::string_view text);
  // Pixels a data value of n bytes needs: 8n + 16; nothing for no value.
  static std::int32_t valueWidthPixels(std::string_view value);

 private:
  void wireNavigation();
  // Closes the open cell and opens `to`; a beep for -1, nothing for the
  // open cell itself.
  void moveActiveCell(std::int32_t to);
  // The first cell of the data columns (the top-left cell's bottom chain
  // successor), -1 when none.
  std::int32_t firstDataColumnCell() const;
  std::vector<std::int32_t> packSaved_;  // widths before the last packing
  std::vector<LayoutRect> savedBoxRects_;
  bool boxRectsSaved_ = false;

  // --- column moves for packing (cbetab_step_resize.cpp) -------------------
  // Widen / narrow the layout at edge b by d pixels: cells across the edge
  // change width, cells right of it move; false when a narrowing would empty
  // a cell. Unlike the editor's step commands (right_kuo, right_shou of the
  // model) they know no width limit, so a packed wide table restores.
  bool widenAt(std::int32_t b, std::int32_t d);
  bool narrowAt(std::int32_t b, std::int32_t d);
  void lineExtentsFromCells();

 public:
  // --- scrolling (cbetab_scroll.cpp) ----------------------------------------
  // Scroll codes as the scroll bars send them (grid_scroll_codes.h).
  void WMHScroll(int code, int pos);
  void WMVScroll(int code, int pos);
  // Scrolling detaches the sizing handles and closes the box they framed.
  void closeFramedBox();

  // --- mouse and selection (cbetab_mouse.cpp) -------------------------------
  // The second step of set-up, once the control has its parent: scroll
  // positions 0 of 400, origin 0, the canvas font. Returns 1.
  int init();
  // Chooses the editor's tool: 0 none, 5 insert a short vertical line, 6 a
  // short horizontal line, 7 move the table. The open cell's text is stored
  // and the cell closed.
  void SetMsg(int mode);
  // Opens the cell strictly containing a client point and starts a block
  // selection there: 1; 0 (the open cell closed) when the point lies in no
  // cell.
  int Locate(int x, int y);
  // The slot of the cell strictly containing a client point under the zoom,
  // -1 when none; kept in curSlot.
  std::int32_t isLocate(int x, int y);
  // The edge test of the cursor: 1 (cursor and hitState set) within a
  // pixel of the open cell's right or bottom edge, else 0 with the default
  // cursor and hitState 0.
  int LocateBorder(int x, int y);
  // Marks the cells meeting a rectangle (table coordinates) as the block.
  void SearchBlock(int x0, int y0, int x1, int y1);
  // Unmarks the block and shows the cells plain again.
  void clearBlock();
  // The auto-scroll tick of a block selection held outside the window.
  void TimerBorder();
  // The cursor for the pointer at mousePos (a hover).
  void WMSetCursor();
  // The editor's mouse; in display mode only a press on an item box counts.
  // Points are client coordinates; buttons and modifiers are not looked at.
  void MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y);
  void MouseMove(Qt::KeyboardModifiers, int x, int y);
  void MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y);
  // The auto-scroll timer, made at the first block selection; it runs only
  // while the button is held and stops when the control is hidden.
  QTimer* timer = nullptr;
  // The line a drag shows as exclusive-or feedback (client coordinates),
  // none while no line drag shows one.
  const std::optional<QLine>& dragFeedback() const { return dragShown_; }

 private:
  void showDragLine();
  void hideDragLine();
  void extendBlock(int x, int y);
  // Ends a drag whose release will not come: feedback removed, the timer
  // stopped, nothing applied.
  void cancelDrag();
  std::optional<QLine> dragShown_;

 public:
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
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void hideEvent(QHideEvent*) override;
  void scrollBarsChanged() override;

  // --- structure edits (cbetab_structure.cpp) --------------------------------
  // Repaints what an edge move or line edit moved; the editor lets go of a
  // cell that was merged away (its text went with the cell), so nothing
  // typed there can land in whatever cell takes the slot next.
  void invalidateClient(int x, int y) override;
  void cellRemoved(std::int32_t slot) override;

  // --- merging, head rows, moving and fonts (cbetab_vlines.cpp) ---------------
  // Whatever the editor holds is stored and the editor closes.
  void finishEditing() override;
  // The editor over the active cell or open text box shows the new font.
  void fontApplied(const ui::FontSpec& font) override;

 public:
  // The font dialog's choice for the chosen cells and open text boxes: face,
  // pixel height, bold, italic and underline.
  using TCBETABModel::SetFont;
  void SetFont(const QFont& font);

 protected:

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
