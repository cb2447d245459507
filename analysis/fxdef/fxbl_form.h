#pragma once
// TFXBLForm "分析表宾栏项定义": the column items of the current analysis
// table (COL.DBF) with append, insert, delete and edit; closing it, however
// it is closed, records in the registry whether the items are complete (BL)
// and how many there are (BLNUM), and drops the layout when the items
// changed.
#include "platform/dbf/dbf.h"
#include "platform/ui/close_path_dialog.h"

#include <string>

class QPushButton;
class QWidget;
class TCBGrid;

namespace quelvora {

class TFXBLForm : public ui::ClosePathDialog {
  Q_OBJECT

 public:
  explicit TFXBLForm(QWidget* parent = nullptr);
  ~TFXBLForm() override;

  QWidget* Panel;
  QPushButton* Appendutton;
  QPushButton* InsertButton;
  QPushButton* DelButton;
  QPushButton* EditButton;
  QPushButton* LMDButton5;
  TCBGrid* grid = nullptr;
  std::string box;
  bool itemsChanged = false;

  int OpenItems();
  void AppendItem();
  void InsertItem();
  void DeleteItem();
  void EditButtonClick();
  void SaveItemState();
  void LMDButton5Click();

  Data4* items() const { return col_; }
  Data4* registry() const { return reg_; }
  // <work>/<box>/<TABNO>/.
  const std::string& tableDir() const { return tableDir_; }

 protected:
  // The items are written as they change, so every way out (关闭, Esc, the
  // title bar's close) records their state.
  void closing() override { SaveItemState(); }

 private:
  // Runs the editor on the blank record just added; removes it when cancelled.
  void fillNewRecord(int mode);
  Code4 code4_;
  Data4* col_ = nullptr;
  Data4* reg_ = nullptr;
  std::string tableDir_;
};

extern TFXBLForm* FXBLForm;

void ShowFXBLForm(const std::string& box);

}  // namespace quelvora
