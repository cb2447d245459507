#pragma once
// TTableForm "报表表样": the layout editor of one analysis table. It shows the
// table's layout, <work>/<box>/<TABNO>/FORM.TAB, generated from the registry
// record and the column items (COL.DBF) when there is none yet, with the
// layout control's whole tool set, and writes it back to FORM.TAB from the
// save button and whenever it closes.
#include "platform/dbf/dbf.h"
#include "platform/ui/text_metrics.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class TCBETAB;

namespace quelvora {

class TTableForm : public QDialog {
  Q_OBJECT

 public:
  explicit TTableForm(QWidget* parent = nullptr);
  ~TTableForm() override;

  // ToolBar1.
  QToolBar* ToolBar1;
  QAction* NewToolButton;
  QAction* ToolButton2;
  QAction* ToolButton3;
  QAction* ToolButton5;
  QAction* InsertHLine;
  QAction* InsertVLine;
  QAction* DelHLine;
  QAction* DelVLine;
  QAction* MoveTable;
  QAction* Text_Left;
  QAction* Text_Center;
  QAction* Text_Right;
  QAction* Text_Full;
  // ToolBar2.
  QToolBar* ToolBar2;
  QToolButton* DeepHead;
  QToolButton* PackRowButton;
  QToolButton* makeOneButton;
  QToolButton* SpeedButton4;
  QToolButton* autoColWidth;
  QToolButton* NonMeanButton;
  // The main menu.
  QMenuBar* MainMenu;
  QMenu* FileMenu;
  QMenu* EditMenu;
  QMenu* LineMenu;
  QMenu* FormatMenu;
  QAction* N1;
  QAction* N2;
  QAction* N6;
  QAction* N8;
  QAction* N9;
  QAction* NCut;
  QAction* NCopy;
  QAction* NPaste;
  QAction* NInsertEditBox;
  QAction* NDeleteEditBox;
  QAction* NInsertHLine;
  QAction* NDeleteHLine;
  QAction* NInsertVLine;
  QAction* NDeleteLHLine;
  QAction* FontSet;
  QWidget* Panel;
  QStatusBar* LMDStatusBar1;

  // The layout control (CurCBETAB while the form exists); null before
  // InitTable.
  TCBETAB* tab = nullptr;
  // The data box and the path of FORM.TAB.
  std::string box;
  std::string formPath;

  // The font dialog: the chosen face (as the layout stores it) and height,
  // none when cancelled. Replaceable (tests).
  std::function<std::optional<ui::FontSpec>(QWidget* owner, const ui::FontSpec& initial)> chooseFont;

  // Makes the layout control and loads or generates the layout of the
  // registry's current record. 1 ready; 0 refused (the form is not shown).
  int InitTable();
  // Writes the layout to FORM.TAB; false with the reason when nothing was
  // written (the earlier FORM.TAB then stays).
  bool saveLayout(QString& error);

  void NewToolButtonClick();
  void ToolButton2Click();
  void ToolButton3Click();
  void ToolButton5Click();
  void InsertHLineClick();
  void InsertVLineClick();
  void MoveTableClick();
  void DelHLineClick();
  void DelVLineClick();
  void Text_LeftClick();
  void Text_CenterClick();
  void Text_RightClick();
  void Text_FullClick();
  void DeepHeadClick();
  void PackRowButtonClick();
  void makeOneButtonClick();
  void SpeedButton4Click();
  void autoColWidthClick();
  void NonMeanButtonClick();
  void FontSetClick();
  void NCutClick();
  void NCopyClick();
  void NPasteClick();
  void NInsertEditBoxClick();
  void NDeleteEditBoxClick();
  void N6Click();
  void N8Click();

 protected:
  // Every way of closing (the close box, Esc, "退出") ends here: the layout
  // is saved first; when that fails the operator chooses between closing
  // without it and staying.
  void done(int r) override;
  bool event(QEvent* e) override;

 private:
  void buildToolBars();
  void buildMenu();
  // Rewrites the unit captions from the column items (a loaded FORM.TAB):
  // column item i's unit cell is the cell directly above its label-row cell
  // (the one reading i, else the i-th right of "序号"), starting where that
  // label starts, below the caption row. So the captions land in their
  // columns whatever lines the operator added to the head or the stub; a
  // cell that is no item's unit cell keeps its text.
  void refreshUnits();
  Code4 code4_;
  Data4* col_ = nullptr;
  bool closing_ = false;
};

// Opens the layout editor for the registry's current record (CurDiskTab over
// FXREG.DBF, analysis mode on) of the data box, modally.
void ShowTableForm(const std::string& box);

}  // namespace quelvora
