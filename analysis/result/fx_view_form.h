#pragma once
// TFXViewForm "分析结果浏览": the fetched result of one analysis table
// (<box>/<TABNO>/Total.dbf) shown inside the table's layout (FORM.TAB), one
// page of rowsPerPage result rows at a time. The page table SELE.DBF lists
// the pages; a ResultKnl treats every page as one unit, so the record grid
// embedded in the layout shows one page and the four arrow buttons move
// between pages. The transcription views derive from this form and replace
// PrepareView.
#include "platform/dbf/dbf.h"

#include <QDialog>

#include <string>

class INPUTKnl;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TCBETAB;
class TCBGrid;

namespace quelvora {

class TFXViewForm : public QDialog {
  Q_OBJECT

 public:
  // registry: the analysis-table registry standing on the table to show
  // (null in the transcription views); rowsPerPage: the table's PAGEROW.
  TFXViewForm(QWidget* owner, Data4* registry, int rowsPerPage);
  // Frees the grid, the kernel (which closes its files) and the layout
  // control CurCBETAB; InputWindowOpen becomes 0.
  ~TFXViewForm() override;

  // 1 when the form is ready to be shown, 0 after a message.
  virtual int PrepareView();
  // Cuts the result into pages of rowsPerPage rows and lists them in the
  // page table; 0 after a message when it could not.
  int BuildPages();

  void FirstPage();
  void LastPage();
  // n pages on (negative: back); past either end only beeps.
  void StepPage(int n);
  // The page box shows the page's title; the grid shows its rows.
  void ShowPage();

  QWidget* Panel = nullptr;
  QLineEdit* unitInput = nullptr;
  QPushButton* ToolbarButton971 = nullptr;  // "&G.分析图形"
  QPushButton* ToolbarButton972 = nullptr;  // "&K.统 计 量"
  QPushButton* ToolbarButton973 = nullptr;  // "&D.数据转出"
  QPushButton* PrintButton = nullptr;       // "&P.报表打印"
  QPushButton* CloseButton = nullptr;       // "&X.关 闭"
  QToolButton* TopButton = nullptr;
  QToolButton* PrevButton = nullptr;
  QToolButton* NextButton = nullptr;
  QToolButton* BottomButtn = nullptr;

  void TopButtonClick() { FirstPage(); }
  void PrevButtonClick() { StepPage(-1); }
  void NextButtonClick() { StepPage(1); }
  void BottomButtnClick() { LastPage(); }
  void ToolbarButton971Click();
  // The statistics of the result shown; a transcription view chooses the
  // rows that count.
  virtual void ToolbarButton972Click();
  void ToolbarButton973Click();
  void PrintButtonClick();
  void CloseButtonClick();

 protected:
  // Builds the layout control on Panel, loads the layout file into it and,
  // when it has a head, embeds the grid over the kernel (which must be open
  // and current) and shows the first page. 0 after a message.
  int embedLayout(const std::string& layoutPath);

  INPUTKnl* knl = nullptr;  // owned
  TCBGrid* grid = nullptr;  // owned
  TCBETAB* tab = nullptr;   // owned; CurCBETAB while the form lives
  int rowsPerPage = 0;
  Data4* registry = nullptr;
  Code4 code4;
  std::string selePath;
  std::string totalPath;
  // Set when this form installed the column-format source; the destructor
  // removes it again.
  bool ownFormats_ = false;
};

// Opens the browser on the registry's current table and shows it modally
// when it could be prepared.
void ShowFXViewForm(Data4* registry);

}  // namespace quelvora
