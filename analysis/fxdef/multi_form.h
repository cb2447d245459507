#pragma once
// TMultiForm "批量定义分析表宾栏": the source table chosen in the item editor
// as a grid of its rows and columns (the scratch table <work>/TEMP/BL.DBF,
// one field A<i> per column, one record per row); every marked cell becomes
// one table-cell column item, appended to COL.DBF in row order and within a
// row in column order.
#include "analysis/fxdef/col_items.h"
#include "platform/dbf/dbf.h"

#include <QDialog>

class QPushButton;
class QWidget;
class TCBGrid;

namespace quelvora {

class TFXItemForm;

// The mark of a chosen cell (GB2312 "●").
inline constexpr const char* kCellMark = "\xA1\xF1";

class TMultiForm : public QDialog {
  Q_OBJECT

 public:
  TMultiForm(TFXItemForm& editor, TCBGrid* itemGrid, QWidget* parent = nullptr);
  ~TMultiForm() override;

  QWidget* Panel1;
  QPushButton* ColButton;
  QPushButton* RowButton;
  QPushButton* CColButton;
  QPushButton* CRowButton;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  TCBGrid* grid = nullptr;
  bool ok = false;

  int PrepareMulti();
  void MarkColumn(bool clear);
  void MarkRow(bool clear);
  // Appends the items of the marked cells; the number appended.
  int BuildItems();
  void OKButtonClick();
  void CancelButtonClick();

  Data4* marks() const { return bl_; }

 protected:
  // Return in the grid marks the cell and goes no further: the grid does
  // not edit, so it would otherwise pass Return on to the dialog's OK.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFXItemForm& editor_;
  TCBGrid* itemGrid_;
  Data4* col_;
  SourceTable table_;
  SourceDefinition def_;
  Code4 code4_;
  Data4* bl_ = nullptr;
};

// Runs the dialog for the editor's current table; true when confirmed.
bool ShowMultiForm(TFXItemForm& editor, TCBGrid* itemGrid);

}  // namespace quelvora
