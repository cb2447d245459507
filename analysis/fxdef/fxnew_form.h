#pragma once
// TFxNewForm "分析表注册": registers a new analysis table or changes the
// number, data source or name of the current one.
#include <QDialog>

#include <string>

class Data4;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TCBGrid;

namespace quelvora {

class TFxNewForm : public QDialog {
  Q_OBJECT

 public:
  TFxNewForm(int newFlag, const std::string& box, QWidget* parent = nullptr);

  QGroupBox* RadioDS;
  QButtonGroup* RadioDSGroup;
  QSpinBox* serialNo;
  QLineEdit* reportName;
  QPushButton* OkButton;
  QPushButton* CancelButton;

  // RadioDS's ItemIndex.
  int dsIndex() const;
  void setDsIndex(int index);

  void LoadRegistration();
  int SaveRegistration();
  void OkButtonClick();
  void CancelButtonClick();

  bool ok = false;

 private:
  int newFlag_;
  std::string box_;
  std::string oldTabNo_;
  char oldSource_ = '2';
  Data4* reg_;
};

// Runs the dialog over the registry the grid shows: a new table (newFlag 1)
// gets a blank record first, removed again when the dialog is cancelled.
void ShowFxNewForm(TCBGrid* grid, int newFlag, const std::string& box);

}  // namespace quelvora
