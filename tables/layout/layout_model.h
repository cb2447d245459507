#pragma once
// The model of a layout control: the cell pool, the line list, the free text
// boxes and supplementary-item boxes, and the control's working fields. The
// layout control widget derives from this class (as `class TCBETAB : public
// QWidget, public TCBETABModel`) and overrides the hooks at the end, so every
// model operation can be driven and tested without a window.
#include "data/dialogs/no_meaning_cells.h"
#include "tables/layout/cell_pool.h"
#include "tables/layout/layout_cell.h"
#include "platform/ui/text_metrics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Data4;
class TCBETABModel;

// The fixed texts of a layout's data cells as the kernels see them (an empty
// text is none).
class LayoutFixTexts final : public NoMeaningCells {
 public:
  explicit LayoutFixTexts(const TCBETABModel& model) : model_(model) {}
  std::size_t size() const override;
  const std::string* textAt(std::size_t index) const override;

 private:
  const TCBETABModel& model_;
};

class TCBETABModel {
 public:
  explicit TCBETABModel(bool displayMode = false, std::int32_t poolSlots = MyMem::defaultSlotCount);
  virtual ~TCBETABModel();
  TCBETABModel(const TCBETABModel&) = delete;
  TCBETABModel& operator=(const TCBETABModel&) = delete;

  // --- cell access -------------------------------------------------------
  // Copies the cell of `slot` into `buffer`; false (buffer untouched) for -1
  // or a slot outside the pool.
  bool readVMMCell(std::int32_t slot, bx& buffer) const;
  // Copies `record` into the slot; a slot of -1 is ignored.
  void saveVMMCell(std::int32_t slot, const bx& record);
  // Fills curCell with the defaults of a new cell.
  void InitCel();
  // A new, unlinked line record owned by the model, also left in curLine.
  hx* Inithx();
  // Takes a line record out of the model and frees it (the caller unlinks it
  // from the list first).
  void deleteLine(hx* line);

  // --- building ----------------------------------------------------------
  // A regular grid of rows x columns cells of w x h pixels at (56, 120).
  // Returns false (nothing changed) for empty or negative sizes and, after
  // the message "单元数超过限制", when the pool has too few free slots.
  bool initTable(int rows, int columns, int cellWidth, int cellHeight);
  // A regular grid dividing the rectangle (x1, y1)-(x2, y2); outer left and
  // right edges without a line.
  bool InitTable(int x1, int y1, int x2, int y2, int columns, int rows);
  // Recomputes the lines' extents from their cells, tableRect and the
  // scroll ranges.
  void GetRect();
  // The rectangle of a cell record, kept in cellRect.
  const LayoutRect& GetCellRect(const bx& cell);
  // Empties the layout: every cell and line, both box lists, the collected
  // row and fixed texts; origin 0, no active cell.
  virtual void ClearAllTable();

  // Calls fn(slot) for each cell of a chain, from `first` along nextTop
  // (top chain) or nextBottom (bottom chain). Stops after as many cells as
  // the pool has slots, so a damaged chain with a cycle cannot hang; returns
  // false when it had to stop that way.
  bool walkTopChain(std::int32_t first, const std::function<void(std::int32_t)>& fn) const;
  bool walkBottomChain(std::int32_t first, const std::function<void(std::int32_t)>& fn) const;
  // Number of line records in the list from firstLine.
  int lineCount() const;
  // Numbers every cell (cellNo) 1, 2, ... in file order: the lines from the
  // first, and for each line the cells hanging from it along their top
  // chain. Returns how many cells were numbered.
  std::int32_t GetAllCellNo();
  // The number GetAllCellNo gave the cell of a slot; 0 for -1 or a free slot.
  std::int32_t GetCellNo(std::int32_t slot) const;

  // The fixed texts for the kernels: a window that shows this layout
  // publishes it with setCurrentNoMeaningCells (withdrawn when the model goes).
  NoMeaningCells& fixTextTable() { return fixTextTable_; }

  MyMem& pool() { return *pool_; }
  const MyMem& pool() const { return *pool_; }

  // --- block selection -----------------------------------------------------
  // Unmarks every selected cell without drawing; nothing while no block is
  // selected.
  void ClearBlock();

  // --- edge moves and short vertical lines (layout_edges.cpp) --------------
  // Edge positions are client coordinates (table coordinate plus the
  // origin); `cell` is a slot, and -1 or a free slot does nothing. A move
  // acts on the whole grid line through the cell's right (bottom) edge:
  // every cell ending on or crossing it changes size, every cell beyond it
  // moves. A move that would leave a cell without width or height, or a
  // coordinate beyond the 32-bit range, beeps and changes nothing.
  void rightExtend(int x, std::int32_t cell);
  void rightPack(int x, std::int32_t cell);
  void downExtend(int y, std::int32_t cell);
  void downPack(int y, std::int32_t cell);
  // Merges the cell curSlot names with its right neighbour when both hang
  // from the same line and stand on the same line (the neighbour's text is
  // dropped); otherwise only unselects the cell.
  void DeleteShortVolLine();
  // Deletes the short vertical line right of the active cell or, with a
  // block selected, every short line between horizontally adjacent selected
  // cells; then clears the selection. An active cell without a right
  // neighbour beeps and nothing changes.
  void DeleteShortVx();
  void ClearOneCell(std::int32_t) {}

  // --- horizontal line segments (layout_hlines.cpp) -------------------------
  // The y of the insertions is a window coordinate: unscaled by the zoom,
  // then less the origin. A split cell keeps its slot, top and attributes
  // and stands on the new line; the new lower cell (lowest free slot) takes
  // its bottom, its text and its place on the old bottom line. With no free
  // slot an insertion beeps and changes nothing.
  // Splits curSlot's cell at y when y lies strictly inside it.
  void InsertShorthx(int y);
  // The four ways of placing the new segment, each for curSlot's cell at the
  // unscaled window y; each does nothing while lineInserted is set or when
  // its condition fails, and sets lineInserted when it splits.
  void insert_heng0(int y);  // a segment of its own
  void insert_heng1(int y);  // extends the segment that starts at the cell's right
  void insert_heng2(int y);  // extends the segment that ends at the cell's left
  void insert_heng3(int y);  // joins the segments on both sides
  // The line tool: splits curSlot's cell or, when it is selected, every
  // selected cell at the same distance below its top.
  void bInsertShorthx(int y);
  // A line across the table at y, splitting every cell it crosses; nothing
  // when a segment already lies at that height.
  void InsertLonghx(int y);
  // Deepens the first chosen cell (selected, curSlot's or the active cell)
  // by its own height and splits every chosen cell through its middle.
  void blockRow();
  // Erases the line under curSlot's cell, merging it with the cell directly
  // below (same left and right). The cell keeps its text, or takes the lower
  // cell's when it has none; the lower cell's text is otherwise dropped.
  // Beeps and changes nothing when no such cell lies below; nothing on the
  // bottom row.
  void DelHengS();
  // The four cases of DelHengS, each doing nothing unless it is the case of
  // curSlot's cell: the cell spans its bottom segment (0), starts it (1),
  // ends it (2), lies inside it (3).
  void del_heng0();
  void del_heng1();
  void del_heng2();
  void del_heng3();
  // The editor's "删除横线": merges the active cell with the cell below, or
  // every vertical run of selected cells of equal width; clears the
  // selection.
  void DeleteShorthx();
  // 1 when the cell directly below `cell` (same left and right) is selected.
  int DownCellBlockFlag(std::int32_t cell) const;

  // --- vertical lines and merging (layout_vlines.cpp) -----------------------
  // The x of the insertions is a window coordinate: unscaled by the zoom
  // about zoomOriginX, then less originX. A split cell keeps its slot, its
  // text and its attributes and becomes the left part; the new right part
  // (lowest free slot, the defaults of a new cell, a thin left edge) takes
  // its right edge and its place in both chains. With no free slot for
  // every split the operation shows "单元数超过限制" and changes nothing.
  // Splits curSlot's cell at x when x lies strictly inside it.
  void InsertShortVolLine(int x);
  // The line tool: splits curSlot's cell or, when it is selected, every
  // selected cell at the same on-screen distance right of its left edge.
  void bInsertShortVolLine(int x);
  // A vertical line through the table at x: splits every cell it crosses.
  void InsertLongVolLine(int x);
  // Inserts a column of width w right of the column of `cell`: the column
  // widens by w (right_kuo) and every cell of it from `cell` downwards is
  // split at its old right edge. Nothing for w <= 0 or when the widening is
  // refused.
  void insertOneCol(std::int32_t cell, int w);
  // Splits every chosen cell (selected, curSlot's or the active cell) into a
  // left and a right half, after widening the first row of them by their
  // own widths.
  void blockCol();
  // The selection's first cell (in drawing order) and bounding box; right
  // and bottom start from the values passed. Clears every selection flag.
  // 1 when a selected cell was found.
  int checkBlock(int& first, int& left, int& top, int& right, int& bottom);
  // Merges the selected block of head cells (their bounding box, cut off
  // above the last head row) into its first cell, whose text becomes the
  // texts of the block joined by CR LF. A box that the cells inside it do
  // not fill exactly, or that cannot be merged into one cell, beeps and
  // changes nothing.
  void makeToOne();

  // --- step resizes, head rows and moving (layout_resize.cpp) --------------
  // Keyed access to the origin and the step sizes: 168 originX, 170
  // originY, 333 stepWidth, 405 stepHeight; 0 / ignored for any other key.
  int GetValue(int key) const;
  void PutValue(int key, int value);
  // Deepen / shorten at curSlot's bottom edge by stepHeight, widen / narrow
  // at its right edge by stepWidth, moving everything beyond the edge. The
  // argument has no effect. Nothing (and no message) for a step <= 0, a
  // shrink that would leave a cell without height or width, a widening of a
  // table already wider than 32767 pixels, or a coordinate out of range.
  void xia_kuo(int);
  void up_shou(int);
  void right_kuo(int);
  void right_shou(int);
  void ReXie() {}
  void insertOneRow(std::int32_t) {}
  void ReadFileFromServer() {}
  // Adds an empty row of rowHeight at the top of the head: the top row
  // deepens by rowHeight, everything below and the boxes below the table
  // move down, and the top-row cells (but the stub head) are split so that
  // their texts move into the lower parts. When the stub head is the
  // shallowest top cell it alone is split and the other top cells are left
  // selected.
  void insertTabHead();
  // Removes the top row of the head (when the head has a row above the
  // row of the cell right of the stub head) with its texts; the table moves
  // up by rowHeight, and the boxes below it with it.
  void deleteOneRow();
  // Moves every cell, line and box by (dx, dy); nothing when a coordinate
  // would leave the 32-bit range.
  void LocateChange(int dx, int dy);
  // Applies a font to every selected cell and the active cell (face, height
  // and style word 1 | bold 1 | italic 2 | underline 4; the selection is
  // cleared) and to every open text box (face and height).
  void SetFont(const ui::FontSpec& font);

  // --- fields of the control ---------------------------------------------
  std::int32_t hPos = 0, hMax = 0, vPos = 0, vMax = 0;
  std::int32_t hPage = 0, vPage = 0;  // page sizes last given to the scroll bars
  LayoutRect scrollRect;
  std::int32_t autoScroll = 0;
  std::int32_t timerInterval = 50;
  LayoutPoint blockFrom, blockTo;
  LayoutRect anchorRect;
  std::int32_t blockSelected = 0;
  LayoutPoint mousePos;
  std::array<std::int32_t, 4> dragLine{};
  std::function<void()> onItemClick;
  std::int32_t originX = 0, originY = 0;
  std::int32_t editMode = 0;  // 0 none, 5 short vertical, 6 short horizontal, 7 move table
  std::int32_t hitState = 0;
  std::int32_t dragging = 0;
  bool displayMode = false;
  LayoutRect cellRect;
  std::vector<std::unique_ptr<bx>> textBoxes;  // free text boxes (文字框)
  std::vector<std::unique_ptr<bx>> itemBoxes;  // supplementary-item boxes
  Data4* fxRowFile = nullptr;  // files of the analysis-layout generator; not owned
  Data4* fxColFile = nullptr;
  std::int32_t activeCell = noSlot;
  std::int32_t gridCell = noSlot;
  bx curCell;  // working copy shared by the operations
  std::int32_t curSlot = noSlot;
  hx* curLine = nullptr;
  hx* firstLine = nullptr;
  // Cell classes of the data-area embedding; the counts are the sizes.
  std::vector<std::int32_t> stubCells, headCells, fixedCells, dataCells;
  // Fixed texts of the data cells, row-major (rows x columns), and the stub
  // texts of the data rows (rows + 1), as the merged load collects them; an
  // empty text means none.
  std::vector<std::string> fixTexts;
  std::vector<std::string> rowTexts;
  std::vector<char> scratch;
  std::int32_t lineInserted = 0;
  std::int32_t modified = 0;
  std::int32_t changed = 0;
  LayoutRect tableRect;
  LayoutRect moveRect;
  LayoutPoint grabPoint, grabOffset, lastPoint, moveSize;
  const std::array<std::uint8_t, 8> bitMask{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  std::int32_t zoomOriginX = 0, zoomOriginY = 0;
  double zoom = 100.0;
  std::int32_t stepWidth = 0, stepHeight = 0;

 protected:
  // Hooks for the widget: the scroll bars should show hPos/hMax/hPage and
  // vPos/vMax/vPage; editing of cells and boxes must end.
  virtual void scrollBarsChanged() {}
  virtual void endEditing() {}

  // A copy of the lines and cells, to give back a layout that an operation
  // could not finish.
  struct Snapshot {
    struct Line {
      std::int32_t firstAbove, firstBelow, left, y, right;
    };
    std::vector<Line> lines;
    std::vector<std::pair<std::int32_t, bx>> cells;  // lines as indices in `links`
    std::vector<std::pair<int, int>> links;
    std::int32_t activeCell = noSlot;
  };
  std::unique_ptr<Snapshot> takeSnapshot() const;
  void restoreSnapshot(const Snapshot& s);

  // --- structure-edit hooks ------------------------------------------------
  // The client area right of x and below y shows cells that moved.
  virtual void invalidateClient(int /*x*/, int /*y*/) {}
  // A cell was merged away and its slot given back (activeCell is already
  // -1 when it was the active cell): whatever holds the slot must let go.
  virtual void cellRemoved(std::int32_t /*slot*/) {}

  // --- hooks of vertical lines, resizes and fonts ---------------------------
  // In-cell editing ends with the text stored (the cell's or open box's
  // text keeps what was typed); the model only forgets the active cell.
  virtual void finishEditing();
  // The active cell or an open text box took a new font: the editor shows
  // it.
  virtual void fontApplied(const ui::FontSpec& /*font*/) {}

 private:
  bool buildGrid(int x0, int y0, int rows, int columns, int w, int h, std::uint8_t outerSide);

  // --- structure-edit helpers (layout_edges.cpp, layout_hlines.cpp) --------
  // The cell of a slot that is in use, or null.
  bx* usedCell(std::int32_t slot);
  // Clears a removed cell's slot and gives it back; an active cell goes.
  void dropCell(std::int32_t slot);
  // Shifts every vertical (horizontal) edge at or beyond `from` by d.
  void shiftEdges(bool vertical, std::int32_t from, std::int32_t d);
  bool moveEdge(bool vertical, int to, std::int32_t cell);
  // Whether curSlot's cell can be split at the unscaled window y (and its
  // model y); beeps when the pool is full.
  bool canSplitAt(int y, std::int32_t& modelY);
  // Splits curSlot's cell at model y onto `segment`; returns the new lower
  // cell, which the caller links into the segment's chains.
  std::int32_t splitCell(std::int32_t y, hx* segment);
  // Splits and appends both halves to segment `a`, which ends at the cell.
  std::int32_t appendSplit(hx* a, std::int32_t y);
  // Erasing the line under curSlot's cell: true when it merged.
  bool delHengS();
  bool mergeDown(int which);

  // --- helpers of vertical lines and resizes (layout_vlines.cpp, layout_resize.cpp)
  // Splits curSlot's cell at model x (strictly inside, a free slot known).
  std::int32_t splitAtX(std::int32_t x);
  // The step resizes: true when something changed.
  bool stepResize(bool vertical, bool grow);
  // Moves every cell and line by (dx, dy), and the boxes whose top is at or
  // below `boxesFrom` (all boxes for the lowest int); false (nothing moved)
  // when a coordinate would leave the 32-bit range.
  bool shiftLayout(std::int64_t dx, std::int64_t dy, std::int64_t boxesFrom);

  std::unique_ptr<MyMem> pool_;
  std::vector<std::unique_ptr<hx>> lineStore_;
  LayoutFixTexts fixTextTable_{*this};
};

// The current layout (none while no window shows one).
extern TCBETABModel* CurCBETAB;
// 1 while a data-entry or browse window is open.
extern int InputWindowOpen;
// The height of one data row of a layout and of a row of the embedded grid.
extern int rowHeight;
