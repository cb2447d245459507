#pragma once
// The receive window "数据接收": opens a package, shows its kind, its sending
// unit and the tables and periods it holds, lets the operator correct the
// sending unit's code and name and a table's year or period, and merges the
// chosen members into this installation's period files. The direct-report
// receivers derive from it and replace the unpack and the showing.
#include "exchange/package/pack_entry.h"
#include "exchange/package/work_file.h"

#include <QDialog>

#include <memory>
#include <string>

class Code4;
class Data4;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCBGrid;

namespace package {
class PackageReader;
}

namespace receive {

class TUnpackReportForm : public QDialog {
  Q_OBJECT

 public:
  explicit TUnpackReportForm(QWidget* owner = nullptr);
  ~TUnpackReportForm() override;

  // Kind index 0 standard, 1 base direct, 2 comprehensive direct; 1 when the
  // window can be shown.
  virtual int Init(int kind);
  // Merges the chosen members of the expanded image.
  virtual void Unpack(const std::string& imagePath);
  // Reads the package named in inputPath into the window; 1 when shown.
  virtual int ShowPackage();

  void ShowTrailer();
  // Double click in the content list: the year or the period of the row.
  void ChangeYearOrPeriod();
  void YearMenuClick(const std::string& year);
  void PeriodChosen(int period);
  int CheckUnitCode();
  int CheckUnitName();
  // Back to the opened state: edits disabled, list and trailer empty.
  void Reset();

  // The expanded image of the package shown ("" before one is shown).
  std::string imagePath() const { return image_ ? image_->path() : std::string(); }
  Data4* contentList() const { return content_; }

  int kindIndex = 0;
  int unpackDone = 0;
  packTrailer trailer;

  QGroupBox* contentGroup = nullptr;  // "数据包中的报表显示(Insert键选择)"
  QWidget* Panel1 = nullptr;
  QRadioButton* unpackAllItem = nullptr;     // "全部解包"
  QRadioButton* unpackChosenItem = nullptr;  // "选择解包"
  QGroupBox* unitGroup = nullptr;            // "填报单位信息"
  QLineEdit* unitCode = nullptr;
  QLineEdit* nameInput = nullptr;
  QLabel* PackageL = nullptr;
  QLabel* AddrL = nullptr;
  QLabel* PhoneL = nullptr;
  QLabel* PostL = nullptr;
  QLabel* FaxL = nullptr;
  QLabel* RelaL = nullptr;
  QLabel* pathLabel = nullptr;
  QLineEdit* inputPath = nullptr;
  QPushButton* PathButton = nullptr;
  QPushButton* DispPackageButton = nullptr;
  QPushButton* UnpackButton = nullptr;
  QPushButton* CloseButton = nullptr;
  TCBGrid* contentGrid = nullptr;

 public slots:
  void UnpackButtonClick();
  void DispPackageButtonClick();
  void PathButtonClick();
  void CloseButtonClick();
  // The leave steps of the two edits: false keeps the edit.
  bool unitCodeExit();
  bool nameInputExit();

 protected:
  // The package named in inputPath expanded into a new image; null after
  // the operator was told why. The image becomes the window's (image_) only
  // when its content is shown, so that the unpack always takes the package
  // the list shows.
  std::unique_ptr<package::WorkFile> expandPackage();
  // After a failed showing that emptied the list: nothing shown, no image.
  void dropShown();
  // Fills the content list from the package's table list (its first
  // member), extracted into TEMP; tells the operator when that cannot be
  // written or read.
  bool loadContents(package::PackageReader& reader);
  // Whether the content row matching the entry is to be received.
  bool entryChosen(const packEntry& e);

  std::unique_ptr<package::WorkFile> image_;
  Data4* content_ = nullptr;
  std::unique_ptr<Code4> settings_;

 private:
  void buildControls();
  // The texts of the current content row's fields 1 to 5, trimmed.
  std::string rowField(int j);
};

// The main window's "&G.数据接收".
void ShowUnpackReportForm(TCBGrid* tableGrid);

}  // namespace receive
