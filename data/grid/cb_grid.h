#pragma once
// TCBGrid: the record grid of every list and data-entry window. It shows the
// records of one data file as a grid (one column per field, one row per
// record), or, bound to a data kernel, the rows of the kernel's current unit
// inside a report layout. It reads only the records on the screen. The data
// side lives in CBGridCore; this class is the window: drawing, keys, mouse,
// the in-place editor and the scroll bar.
#include "data/grid/cb_grid_core.h"
#include "data/grid/cb_cell_rules.h"
#include "data/classify/op_code.h"
#include "data/grid/qz_custom_grid.h"

#include <functional>
#include <string>
#include <vector>

class TCBGrid : public TQZ_CustomGrid, public CBGridCore, public OPCodeGrid {
  Q_OBJECT

 public:
  explicit TCBGrid(QWidget* owner = nullptr);
  ~TCBGrid() override;

  // Events. OnLeaveCell and CodeTurn get the current grid column (1 = the
  // first shown field) and the editor's text; OnLeaveCell returning false
  // keeps the cell current.
  std::function<bool(int fieldNo, std::string& Value)> OnLeaveCell;
  std::function<bool(int fieldNo, std::string& Value)> CodeTurn;
  std::function<void(TCBGrid* Sender)> On_DblClick;
  // An arrow key that would leave the grid past its first or last record or
  // its first or last data column (Qt key code). True: the host took the
  // cursor elsewhere and the key is spent; absent or false: the grid keeps it.
  std::function<bool(int key)> OnEdgeLeave;
  // A value typed into a cell has been written into its record: the host
  // brings it to the disk (a data-entry window commits the unit). Without
  // it the grid flushes its files itself. False when that failed and the
  // operator has been told; the cell then keeps the typed text.
  std::function<bool()> OnCellStored;
  std::string IndexName, TableName, MasterName;

  // Binding.
  void SetDataFile(Data4* file);
  void SetKnl(INPUTKnl* kernel);
  // The row titles of a mark grid (matrixMode), shown wrapped in its first
  // column; the rows are made as high as the titles need.
  void SetRowTitles(std::vector<std::string> titles);
  bool GetActive() const { return dataFile != nullptr; }
  void SetActive(bool on);
  // Opens the file named by TableName; 0 when it does not exist.
  int Open();
  void Close() {}
  void SetRelation(bool on);
  void CloseRela();

  // Columns.
  void ComputeLocate();
  int GetDefaultWidth(int index) const;
  colInfo* GetStruct() const { return column(Col()); }

  // Moving.
  void MoveBy(int32_t distance) override;
  void MoveCol(int column);
  void GetCurCellXY(int& x, int& y) const;
  // Leaving the current cell, the one way every move of the grid and of its
  // window takes. When the editor holds text typed since the cell was
  // loaded or stored (whatever holds the focus), OnLeaveCell is asked, then
  // the text is saved into the cell it was typed in and brought to the disk
  // at once (OnCellStored), whether or not anything moves after it; false
  // when any of them refused or failed, and the cell stays current with the
  // text in its editor.
  bool leaveCellAllowed();

  // Editing.
  // Gives the grid the focus; false when a field elsewhere kept it.
  bool AcquireFocus();
  // Saves the text typed into the editor (without asking OnLeaveCell).
  // False when the text was refused (the editor keeps it and the cell stays
  // current).
  bool UpdateData();
  // Writes the edited text into the current field (see CBGridCore::saveText).
  // 1 written, 0 nothing to write, -1 refused.
  int save();
  void ChangeText(const std::string& text);
  void ShowEditCursor() { OpenEditor(); }
  void HideEditCursor() { SetScrollStyle(0); }
  // The editor's text as GB2312 bytes.
  std::string editorText() const;

  void PrintGrid();
  void OPCodeTag(const std::string& name, const std::string& key, const std::string& filter, bool redraw);
  // A code walk (OPCode) rebuilds the grid's one-tag index and redraws.
  void rebuildTag(const std::string& name, const std::string& key, const std::string& filter, bool redraw) override {
    OPCodeTag(name, key, filter, redraw);
  }

  // Grid base hooks.
  void DrawCell(QPainter& Canvas, int32_t ACol, int32_t ARow, const QRect& ARect, DrawState AState) override;
  TInplaceEdit* CreateEditor() override;
  bool CanEditShow() override;
  bool CanShowEditor() override;
  bool CanEditAcceptKey(unsigned char Key) override;
  void EditKeyRefused() override;
  std::string GetEditText(int32_t ACol, int32_t ARow) override;
  bool KeepsTypedText() override;
  void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) override;
  int32_t CellEditLimit() override;
  void ColumnMoved(int32_t, int32_t) override {}
  void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
  void KeyPress(unsigned char& Key) override;
  void MouseDown(MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, bool Double) override;
  void DblClick() override;
  void CreateWnd() override;
  void WMSize() override;
  void WMSetFocus(bool fromEditor) override;
  void CMExit() override;
  // Text typed into the cell is left as a move leaves it: OnLeaveCell, then
  // the save; false when either refused. Text not typed since the cell was
  // loaded or stored has nothing to leave.
  bool LeaveCell() override;
  void WMVScroll(int code, int pos) override;

  // Data side hooks.
  void UpdateRowCount() override;
  void UpdateActive() override;
  void UpdateScrollBar() override;
  void repaintAll() override;
  void Scroll(int32_t distance) override;
  void wrapToNextColumn() override;
  int currentColumn() const override { return Col(); }
  void setCurrentColumn(int c) override;
  void columnsChanged() override;
  void columnTextsChanged(int gridColumn) override;
  bool raisedTitles() const override { return lsRaised; }
  int columnWidth(int gridColumn) const override { return GetColWidths(gridColumn); }

 protected:
  void Paint(QPainter& p, const QRegion& region) override;

 private:
  EditRefusal keyRefusal_ = EditRefusal::None;  // why CanEditAcceptKey refused last
  // The cell the editor's text was loaded for: the kernel's unit (its
  // record in the unit list), the grid's record position and column.
  struct CellPlace {
    long unit = 0;
    int32_t record = 0;
    int column = -1;
    bool operator==(const CellPlace&) const = default;
  };
  CellPlace typedAt_;
  bool pressRefused_ = false;  // the last press on the grid was refused
  // Text typed since the cell was loaded or stored (not put back).
  bool textTyped() const;
  CellPlace currentPlace() const;
  // Whether that arrow key would leave the grid at one of its edges.
  bool atEdgeFor(int key) const;
  void measureRows();
  // Writes what the grid's files hold in their record buffers to the disk.
  bool flushFiles();
};
