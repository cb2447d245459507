#pragma once
// TQZ_CustomGrid: the grid control base. It shows ColCount x RowCount cells,
// of which the first FixedCols columns and FixedRows rows are title cells that
// never scroll. It keeps sizes, the current cell and the selection, painting
// and hit testing, scrolling and its two scroll bars, keyboard and mouse
// handling, column and row sizing and moving, and the in-place editor. It
// holds no cell contents: a descendant draws every cell (DrawCell) and
// supplies and takes the editor's text (GetEditText, SetEditText).
//
// The widget is a QAbstractScrollArea whose viewport is the client area; the
// area's own scrolling is off and the bars are driven by the grid: each bar
// spans 0..127 over the first scrolling cells (pixels for a single column).
// The geometry lives in plain functions (grid_layout.h, grid_scroll_codes.h,
// grid_key_moves.h). Keys are Qt key codes with Qt modifiers; characters are
// GB2312 bytes. Nothing thrown inside the grid leaves a Qt event handler: it
// is reported with a beep and a warning.
#include "data/grid/grid_extents.h"
#include "data/grid/grid_layout.h"
#include "data/grid/grid_types.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>
#include <string>

class QPainter;
class TInplaceEdit;

class TQZ_CustomGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TQZ_CustomGrid(QWidget* parent = nullptr);
  ~TQZ_CustomGrid() override;

  // Raised title cells and silver scrolling lines (black when false).
  bool lsRaised = true;
  // Fired by ScrollCellIntoView only, before anything moves on the screen,
  // once per changed axis: (new LeftCol, 0) and then (0, new TopRow).
  std::function<void(int LeftCol, int TopRow)> OnTitleMove;
  // The grid's key-down event: called for a key the in-place editor keeps.
  std::function<void(TQZ_CustomGrid* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

  // Sizes and counts.
  int32_t ColCount() const { return colCount_; }
  int32_t RowCount() const { return rowCount_; }
  void SetColCount(int32_t value);
  void SetRowCount(int32_t value);
  int32_t FixedCols() const { return fixedCols_; }
  int32_t FixedRows() const { return fixedRows_; }
  void SetFixedCols(int32_t value);
  void SetFixedRows(int32_t value);
  void SetGridSize(int32_t cols, int32_t rows);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions value);
  int32_t GetColWidths(int32_t i) const { return colWidths_.Get(i, defColWidth_); }
  int32_t GetRowHeights(int32_t i) const { return rowHeights_.Get(i, defRowHeight_); }
  void SetColWidths(int32_t i, int32_t w);
  void SetRowHeights(int32_t i, int32_t h);
  int32_t DefColWidth() const { return defColWidth_; }
  int32_t DefRowHeight() const { return defRowHeight_; }
  void SetDefColWidth(int32_t w);
  void SetDefRowHeight(int32_t h);
  bool GetColTabStop(int32_t i) const { return colTabStops_.Get(i, 1) != 0; }
  void SetColTabStop(int32_t i, bool stop);
  const ExtentArray& ColWidthsArray() const { return colWidths_; }
  const ExtentArray& RowHeightsArray() const { return rowHeights_; }
  int32_t LineWidth() const { return lineWidth_; }
  void SetLineWidth(int32_t w);
  uint8_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(uint8_t s);
  // Reads 0 while the scroll ranges are being set.
  uint8_t ScrollStyle() const { return syncingRange_ ? 0 : scrollStyle_; }
  void SetScrollStyle(uint8_t k);
  QColor Color() const { return color_; }
  void SetColor(const QColor& c);
  QColor FixedCellColor() const { return fixedCellColor_; }
  void SetFixedCellColor(const QColor& c);
  bool StdDrawing = true;
  bool EditModifiable = true;
  bool StoreExtents = true;

  // Current cell, selection and top-left cell.
  CellCoord CurCell() const { return curCell_; }
  CellCoord AnchorCell() const { return anchorCell_; }
  int32_t Col() const { return curCell_.X; }
  int32_t Row() const { return curCell_.Y; }
  void SetCurCol(int32_t c);
  void MoveCurCell(int32_t c, int32_t r, bool moveAnchor, bool show);
  void FocusCellAt(int32_t c, int32_t r, bool moveAnchor);
  CellSpan SelectionBlock() const { return BlockOf(curCell_, anchorCell_); }
  int32_t LeftCol() const { return topLeft_.X; }
  int32_t TopRow() const { return topLeft_.Y; }
  CellCoord TopLeftCell() const { return topLeft_; }
  void SetTopLeft(int32_t left, int32_t top);
  void ScrollCellIntoView(CellCoord cell);
  int32_t ColPixelOffset() const { return colPixelOffset_; }

  // Geometry in client (viewport) coordinates.
  GridLayout ComputeLayout() const;
  GridLayout ComputeLayoutFor(int32_t width, int32_t height) const;
  CellCoord LastTopLeft() const;  // the greatest useful top-left cell
  QRect CellScreenRect(int32_t c, int32_t r) const;
  QRect BlockRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  QRect BlockToScreen(const CellSpan& block, bool withLine) const;
  CellCoord CellAtPoint(int32_t x, int32_t y) const;
  bool IsOnSizingBorder(int32_t x, int32_t y) const;
  int32_t FullRowsVisible() const;
  bool HasActiveFocus() const;

  void InvalidateCellAt(int32_t c, int32_t r);
  void InvalidateBlock(const CellSpan& block);
  void InvalidateAll();

  void RelocateColumn(int32_t from, int32_t to);
  void RelocateRow(int32_t from, int32_t to);

  // Scroll bars (bar 0 horizontal, 1 vertical) and their codes.
  void SyncScrollRange();
  void SyncScrollPos();
  void ApplyScrollCode(int bar, int code, int pos);
  void ScrollColumnPixels(int code, int pos);

  // Editor.
  bool EditorActive() const { return editorActive_; }
  void SetEditorActive(bool on);
  void OpenEditor();
  void CloseEditor();
  void OpenEditorWithChar(const QString& text);
  void ResetEditorCell();
  void SyncEditor();
  void HideInplace();
  void StoreEditorText();
  TInplaceEdit* InplaceEditor() const { return inplaceEditor_; }
  CellCoord EditorCell() const { return editorCell_; }

  uint8_t MouseState() const { return mouseState_; }
  // Whether the widget's native window exists (shown at least once).
  bool HandleAllocated() const;

  // --- Hooks for descendants. ---------------------------------------------
  // Draws one cell. The painter has the grid's font, the background brush and
  // the font colour as pen; the rectangle excludes the grid lines.
  virtual void DrawCell(QPainter& Canvas, int32_t ACol, int32_t ARow, const QRect& ARect,
                        DrawState AState) = 0;
  // The editor for this grid; the grid owns it.
  virtual TInplaceEdit* CreateEditor();
  // Whether the editor shows now (goEditing without goRowSelect, editor mode
  // on, window present, and goAlwaysShowEditor or the grid active).
  virtual bool CanEditShow();
  virtual bool CanSelectCell(int32_t ACol, int32_t ARow);
  // Asked before a character typed on the grid opens the editor.
  virtual bool CanShowEditor();
  // Whether the editor takes a typed byte (32 or above; GB2312 bytes too),
  // going in at the caret after the editor's PendingBytes (the part of a
  // pasted or composed text taken so far).
  virtual bool CanEditAcceptKey(unsigned char Key);
  // The editor dropped a byte CanEditAcceptKey refused: the default beep
  // here; a descendant also says why.
  virtual void EditKeyRefused();
  // Whether the grid handles a key at all; false drops it silently.
  virtual bool GridAcceptsKey(int Key, Qt::KeyboardModifiers Shift);
  virtual bool EditorMayModify();
  // The editor's text for a cell (GB2312) and the text coming back from it.
  virtual std::string GetEditText(int32_t ACol, int32_t ARow);
  // True when the editor, about to be loaded again, holds text typed into
  // the very cell it is loaded for (the editor was only placed anew, as by a
  // resize): it keeps that text rather than read the cell over it.
  virtual bool KeepsTypedText();
  virtual void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value);
  virtual std::string CellEditMask(int32_t ACol, int32_t ARow);
  // The editor's limit in bytes: 0 none, -1 the text may not change.
  virtual int32_t CellEditLimit();
  virtual void ColumnMoved(int32_t From, int32_t To);
  virtual void RowRelocated(int32_t From, int32_t To);
  virtual void GridResized(int32_t OldColCount, int32_t OldRowCount);
  // Called last after the top-left cell changed; moves an open editor.
  virtual void TopLeftShifted();
  enum ScrollDirection { ScrollLeft = 1, ScrollRight = 2, ScrollUp = 4, ScrollDown = 8 };
  virtual void AutoScrollStep(int Directions);
  virtual void ColWidthsUpdated();
  virtual void RowHeightsUpdated();
  // Key handling: navigation (KeyDown) and characters (KeyPress; Enter
  // toggles the editor). Key becomes 0 when consumed.
  virtual void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
  virtual void KeyPress(unsigned char& Key);
  enum MouseButton { mbLeft, mbRight, mbMiddle };
  virtual void MouseDown(MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, bool Double);
  virtual void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  virtual void MouseUp(MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  virtual void Click();
  virtual void DblClick();
  virtual void KeyUp(int& Key, Qt::KeyboardModifiers Shift);
  // Window-level handlers a descendant may replace whole: creation of the
  // window (first show), a size change, focus arriving (fromEditor when it
  // came from the in-place editor), focus leaving the grid for another
  // control (not counting its editor), and the two scroll bars.
  virtual void CreateWnd();
  virtual void WMSize();
  virtual void WMSetFocus(bool fromEditor);
  virtual void WMKillFocus(bool toEditor);
  virtual void CMExit();
  // The open cell's leave step, run before anything outside the grid takes
  // the focus or the window closes (a click elsewhere, Tab, a mnemonic, Esc,
  // the close button, accept() or reject()) and before the grid's own
  // scrolling moves anything (the wheel, the scroll bars): a cell whose
  // editor holds typed text is checked and stored. False keeps the cell,
  // its editor and what was typed (the descendant has told why). Here the
  // text goes back to the cell.
  virtual bool LeaveCell();
  virtual void WMHScroll(int code, int pos);
  virtual void WMVScroll(int code, int pos);
  // Gives the grid the focus for what it is about to do (a scroll, a
  // click). False when it did not come: a field elsewhere in the window
  // refused to be left, and the grid does nothing.
  bool TakeFocus();
  // After a refusal to leave the cell, the keys go back to its editor.
  void BackToEditor();

 protected:
  // Painting and the current cell.
  virtual void Paint(QPainter& p, const QRegion& region);
  void SetCurrent(int32_t c, int32_t r, bool moveAnchor, bool show);
  void SetAnchor(CellCoord cell);
  void ResetPositions();
  void AfterTopLeftChange(CellCoord old);
  void ScrollCells(int32_t dx, int32_t dy);

  // Runs f and reports anything it throws (beep and warning) instead of
  // letting it leave a Qt event handler.
  void Guarded(const std::function<void()>& f) noexcept;

  // Qt plumbing.
  bool event(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  friend class TInplaceEdit;
  void ApplyWindowStyles();
  void RepaintSelectionDelta(const CellSpan& oldSpan);
  void AdjustForMove(int32_t& index, int32_t from, int32_t to) const;
  void UpdateCursor(QPoint pos);
  void DragStep(int32_t mouse, int32_t cell, bool horizontal, GridLayout& layout);
  void SetFeedbackLine(int kind);
  QRect FeedbackRect() const;
  void TimerTick();
  void BarAction(int bar, int action);
  void BarReleased(int bar);
  // A press on a scroll bar leaves the cell first. False when the cell
  // refused: the bar lets go of the press and moves nothing until the
  // mouse is released.
  bool LeaveForBar(int bar);
  bool barRefused_ = false;  // the cell is being left for the bar, or refused it
  void SyncHorzRange(int32_t width);
  void SyncVertRange(int32_t height);
  void PaintLines(QPainter& p, const GridLayout& l);
  void WMChar(const std::string& chars);
  void FocusLeft(QWidget* newFocus, Qt::FocusReason reason);
  void GridFocusOut(QWidget* newFocus, Qt::FocusReason reason);

  int32_t colCount_ = 5;
  int32_t rowCount_ = 5;
  int32_t fixedCols_ = 1;
  int32_t fixedRows_ = 1;
  int32_t defColWidth_ = 40;
  int32_t defRowHeight_ = 24;
  int32_t lineWidth_ = 1;
  TGridOptions options_ = DefaultGridOptions;
  ExtentArray colWidths_;
  ExtentArray colTabStops_;
  ExtentArray rowHeights_;
  uint8_t borderStyle_ = 1;
  uint8_t scrollStyle_ = 3;
  bool syncingRange_ = false;  // scroll style reads 0 while ranges are set
  QColor color_;
  QColor fixedCellColor_;
  CellCoord anchorCell_{1, 1};
  CellCoord curCell_{1, 1};
  CellCoord topLeft_{1, 1};
  CellCoord editorCell_{-1, -1};
  int32_t colPixelOffset_ = 0;
  bool editorActive_ = false;
  TInplaceEdit* inplaceEditor_ = nullptr;
  uint8_t mouseState_ = msNormal;
  int32_t sizingIndex_ = 0;
  int32_t sizingPos_ = 0;
  int32_t sizingOffset_ = 0;
  int32_t dragFrom_ = 0;
  int32_t dragTo_ = 0;
  int feedback_ = 0;  // 0 none, 1 sizing line, 2 move marker shown
  QPoint lastMousePos_;
  QTimer dragTimer_;
  bool created_ = false;
  bool focusFromEditor_ = false;
};
