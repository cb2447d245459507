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
//   cbetab_titles.cpp  the head and stub beside an embedded record grid
//   cbetab_embed.cpp   turning a loaded layout into a data-entry face: the
//                      data area merged into one cell hosting the grid
//   cbetab_automake.cpp  the standard layout of a table definition, the boxes
//                      around a table
//   cbetab_own_level.cpp  a lower level's additions to the upper level's
//                      layout, no-meaning texts, the column-width check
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

class TCBGrid;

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
  // Move the open cell; a beep when there is no cell to go to. A move onto
  // the data-area cell hands the cursor to the embedded grid, entering at
  // the edge next to the cell left (first or last record, first or last
  // data column); the grid's arrow keys past its edges come back the same way.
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
  // takes only text, only text GB2312 can hold, and only a text the cell
  // holds whole (50 lines of 255 bytes).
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
  // right of the top-left cell) to the width their captions and the
  // embedded grid's values and fixed texts need, keeping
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
  // open cell itself. `to` being the data-area cell hands the cursor to the
  // embedded grid, entering it at the edge the arrow key `key` points from.
  void moveActiveCell(std::int32_t to, int key);
  // The cell an arrow key (Qt key code) leads to from `slot`, -1 when none.
  std::int32_t neighbourCell(std::int32_t slot, int key) const;
  // The embedded grid's arrow key past its edge: the neighbouring layout cell
  // of the data-area cell opens. False (the grid keeps the key) when none.
  bool leaveGrid(int key);
  // The first cell of the data columns (the top-left cell's bottom chain
  // successor), -1 when none.
  std::int32_t firstDataColumnCell() const;
  // The embedded grid's columns take the widths of the data-area columns.
  void syncGridColumns();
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

  // --- standard layouts (cbetab_automake.cpp) ---
  // Replaces the layout by the standard layout of the current table
  // definition: the stub head over two head rows, one column per column
  // definition with its name and unit, the label row "甲", "序号", 1, 2, ...,
  // one row per row definition; then the reporting-unit label, the title,
  // the up note, the supplementary items and the down note as boxes. 1 when
  // built; 0 (the layout as it was) after a message for a definition
  // without columns or with more than 7200 data cells. The argument has no
  // effect.
  int autoMakeTable(int = 0);
  // One text box each, placed against the table (less the scroll origin);
  // the text is copied. insertHead repaints, the others leave it to the
  // caller.
  void insertUnit();
  void insertHead(std::string_view title);
  void insertCondi(std::string_view condition);
  void insertUpNote(std::string_view note);
  void insertDownNote(std::string_view note);
  // Rebuilds the supplementary-item boxes from the definition.
  void insertAllOther();
  // A free text box reading "文字框" near the window's top; repaints.
  void insertEditBox();
  // Deletes the first open text box; nothing when none is open.
  void delEditBox();
  // 1 when the layout is a standard layout of the current definition (its
  // label row and the columns of its data rows as autoMakeTable makes
  // them); the stub cells of the data rows are then the selected block and
  // every data row is given rowHeight. Else 0.
  int isTuvo4Table();
  // The layout of an analysis table: one data row under the caption, unit
  // and label rows, one column per record of the column-item file (its
  // first field the caption, LEN the width, C_UNIT and UNIT the unit), a
  // 160-pixel-wider stub, the reporting-unit label and the table list's
  // current name as the title. Both files are kept in fxRowFile and
  // fxColFile; their record positions are moved.
  void autoMakeFXTable(Data4* tableList, Data4* columnItems);
  // The unit text of the column item at the file's record position:
  // C_UNIT (none when it is "无") followed by UNIT, trimmed.
  static std::string fxUnitText(Data4* columnItems);

  // --- own-level extension, no-meaning texts, column widths (cbetab_own_level.cpp) ---
  // A lower level's installation extends the upper level's standard layout
  // with its own columns and rows (each right of / below the upper column or
  // row the definition places it after) and its own supplementary items,
  // then rewrites the unit, stub and label texts from the definition. Boxes
  // below the table move down with the new rows. The ministry level is
  // refused; a definition that adds no column or row is reported.
  void insertBIN();
  // Asks for a no-meaning text and puts it into the selected cells and the
  // active cell; a blank text changes nothing.
  void setFix();
  // Reports each data column narrower than its defined length needs, one
  // message per column in column order.
  void autoColWidth();

 private:
  // The item boxes of the definition's supplementary items below the table
  // whose bottom is `tableBottom`; only the items of `level` when it is not 0.
  void addItemBoxes(std::int32_t tableBottom, char level);
  // A new box at a table rectangle (less the origin) with a copy of `text`.
  bx* addTextBox(const LayoutRect& r, std::string_view text, std::int32_t align);
  bool beginGeneratedLayout(int columns, int rows);
  // A cell's text and, when not 0, its alignment.
  void setCellText(std::int32_t slot, std::string text, std::int32_t align);
  // The cells hanging from a line, left to right.
  std::vector<std::int32_t> cellsBelow(const hx* line) const;

 public:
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
  // The editor lying over the open cell hands its presses, moves and
  // releases here, so a press in the open cell starts a block selection or
  // a drag as a press anywhere else in the cell does.
  void wireEditorMouse();
  // A press, move or release (qzMouseDown, qzMouseMove, qzMouseUp) at a
  // client point, from the control itself or from the editor over the open
  // cell; a move with no button held is a hover.
  void pointerEvent(int message, QPoint p, Qt::MouseButtons held);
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


  // --- the head and stub beside the embedded grid (cbetab_titles.cpp) -------
  // The grid hosted by gridCell, null when none.
  TCBGrid* embeddedGrid() const;
  // Sets the grid's column widths (grid column k from 1) from the label
  // row's data cells, one pixel narrower than each cell; never past the
  // grid's ColCount. Returns -1.
  int SetGridCol(TCBGrid* grid);
  // The grid's OnTitleMove: the grid's LeftCol or TopRow is about to
  // change; the head is redrawn (and the grid refitted) once it has.
  void TitleMoveFunc(int, int);
  // Places and sizes the grid window over its cell: as wide as its shown
  // columns and as high as its remaining rows, ending at the client area's
  // right and bottom edges (+1 pixel) at most. Nothing without a grid.
  void GridFitBounds();
  // The head cells are drawn shifted left by the grid's hidden width.
  void DrawTitleCol();
  // The stub cells are drawn for the data rows the grid shows; always true.
  bool ScrollJL();
  // Fills headCells with every cell right of the stub head but the grid
  // cell.
  void GetTitleColCells();
  // Pixels of the grid columns scrolled out of view on the left (H), of the
  // columns from LeftCol on (S), and the 0-based index of the first data
  // row the grid shows (f); 0 without a grid.
  std::int32_t hiddenWidth() const;
  std::int32_t shownWidth() const;
  std::int32_t firstShownRow() const;
  // The area the head cells are drawn in (client coordinates).
  QRect headArea() const;

  // --- data-area embedding (cbetab_embed.cpp) -------------------------------
  // Each finds the data area below the label-row cell "甲", merges it into
  // the one cell gridCell that hosts `grid`, shapes the stub columns, sets
  // the grid's column widths and sorts the cells into headCells, stubCells
  // and fixedCells. On success the grid becomes a child of this control
  // (which owns it from then on), is hooked to the head and stub and is
  // fitted over its cell: true. A layout that is not of this system's form
  // gives "非本系统的报表格式!" (no marker, or no data cells beside it) or
  // "甲栏未定义!" (nothing under the marker); a layout that cannot take the
  // rows gives its message; either way the layout is as it was, gridCell is
  // -1 and the caller keeps the grid: false.
  //
  // One stub row per table row (comprehensive and multi-row base tables).
  bool autoMakeCompTable(TCBGrid* grid);
  // A single total row "总计" (base tables of one row per unit).
  bool autoMakeBaseTable(TCBGrid* grid);
  // n + 2 stub rows of a transcription view; ViewRowCount = n + 1.
  bool autoMakeGuoLuTable(TCBGrid* grid, int n);
  // Refreshes the stub texts of analysis and result views from the grid's
  // rows; nothing in other modes.
  void changeGuoLuText();
  // Edit mode only: sorts every cell into headCells, stubCells, dataCells
  // and fixedCells around the data area's top-left corner (locateDataArea;
  // the data cell at the corner becomes gridCell, -1 when none) / empties
  // the four lists. Nothing in display mode.
  void getFix();
  void clearFix();
  // The first data row's cells merged into one grid cell, deepened by 18
  // pixels per row of the current table definition.
  void MakeOneCellForTuvo();
  // The extent of everything printed: the table and every text box and
  // supplementary-item box.
  void getStart(unsigned& left, unsigned& top, unsigned& right, unsigned& bottom);
  // Gives the first selected (or active) cell under each line the height h;
  // nothing for h = 0.
  void SetRowHeight(int h);

 private:
  // The common start of the embeddings: the marker, the cell below it and
  // the grid cell (its left and top in x0, y0). noSlot after the message
  // when the layout is not of this system's form.
  std::int32_t findDataArea(std::int32_t& x0, std::int32_t& y0);
  // The widths of the first data row's cells right of x0 and below y0;
  // with `thinBottoms` every cell visited gets a thin bottom edge.
  std::vector<std::int32_t> dataRowWidths(std::int32_t x0, std::int32_t y0, bool thinBottoms);
  // cols - 1 merges of the grid cell with its right neighbour.
  void mergeDataRow(std::int32_t cols);
  // Every cell but the grid cell into headCells, stubCells or fixedCells.
  void classifyCells(std::int32_t x0, std::int32_t y0);
  // Unit texts of the data columns into the unit row with alignment align.
  void putUnitTexts(std::int32_t align);
  // The grid taken in: child of the control, hooked, fitted.
  void adoptGrid(TCBGrid* grid);
  void clearSelection();
  void drawHeadCells(const QRect& client);
  void drawStubCells(const QRect& client);
  void drawGridUnderline(const QRect& client);
  bool fitQueued_ = false;

 public:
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
  // A record's text in its rectangle, on white (erase) or over what is
  // drawn already.
  void drawCellText(const bx& record, bool erase);
  // The four edges of a cell (already shifted to where they are drawn):
  // top and left always, bottom only on the table's last line, right only
  // at the table's right end (tested on the unshifted right).
  void drawEdges(const bx& shifted, std::int32_t tableRight);
  void invertRect(const LayoutRect& r);
  const ui::TextMetrics& metricsFor(const ui::FontSpec& font);
  // The definition's supplementary items, read once per layout.
  const std::vector<repItem>& itemDefinitions();
  // The definition (index into itemDefinitions) that item box j shows: the
  // one of the box's field name, else the one at the box's position; -1 for
  // none.
  int itemDefinitionOf(int j);
  // Item box j's value: the field byName of the current unit's item record,
  // or (byName empty) the field at the box's position.
  std::string itemValue(int j, const std::string& byName) const;
  void layoutScrollBars();

  QScrollBar* hBar_ = nullptr;
  QScrollBar* vBar_ = nullptr;
  QPainter* canvas_ = nullptr;    // bound while painting
  ui::FontSpec canvasFont_{"Fixedsys", 16};
  std::vector<QRect> xorRects_;
  std::map<std::pair<std::string, int>, std::unique_ptr<ui::TextMetrics>> metrics_;
  std::unique_ptr<std::vector<repItem>> itemDefs_;  // null until read
};
