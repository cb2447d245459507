#pragma once
// TFXRegForm "构造分析表": the list of the analysis tables of a data box
// (FXREG.DBF) with the buttons that register, change and delete a table and
// open its column items and row conditions. While it is open the current
// registry record is the current analysis table of every form it opens.
#include "platform/dbf/dbf.h"

#include <QDialog>

#include <string>

class QGroupBox;
class QPushButton;
class QWidget;
class TCBGrid;

namespace quelvora {

class TFXRegForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFXRegForm(QWidget* parent = nullptr);
  ~TFXRegForm() override;

  QGroupBox* LMDGroupBox1;
  QWidget* Panel;
  QPushButton* addReport;
  QPushButton* changeReport;
  QPushButton* editStruct;
  QPushButton* firstLan;
  QPushButton* binlan;
  QPushButton* delReport;
  QPushButton* CloseButton;
  TCBGrid* grid = nullptr;
  std::string box;

  int OpenRegistry();
  void DeleteTable();
  Data4* registry() const { return reg_; }
  // <work>/<box>/.
  std::string boxPath() const;

  void addReportClick();
  void changeReportClick();
  void editStructClick();
  void firstLanClick();
  void binlanClick();
  void delReportClick();
  void CloseButtonClick();

 private:
  // True when the registry holds records; positions it on the grid's record.
  bool hasCurrent();
  Code4 code4_;
  Data4* reg_ = nullptr;
};

// The registry form while it is open, else null.
extern TFXRegForm* FXRegForm;

// Opens the registry of the box and shows the form modally when it could.
void ShowFXRegForm(const std::string& box);

}  // namespace quelvora
