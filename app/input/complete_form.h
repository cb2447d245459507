#pragma once
// The completion status "完成情况浏览" (TCompleteForm): the unit list of a
// data-entry window's kernel in a record grid, with the counts of its units
// by status, a status filter and the locate dialog. The unit the operator
// leaves selected becomes the unit list's current record.
#include <QDialog>
#include <QString>

class INPUTKnl;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class TCBGrid;

namespace zemb {

// Units of a unit list by status: STAT "2" balanced, "1" entered but not
// balanced, "0" or blank not entered.
struct UnitCounts {
  int total = 0;
  int balanced = 0;
  int unbalanced = 0;
  int notEntered = 0;
};

class TCompleteForm : public QDialog {
  Q_OBJECT
 public:
  // Binds the grid to the kernel's unit list (the kernel stays the caller's).
  explicit TCompleteForm(INPUTKnl& kernel, QWidget* owner = nullptr);
  // Removes the status filter and keeps the unit selected last current.
  ~TCompleteForm() override;

  QWidget* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QButtonGroup* StatusRadio = nullptr;
  QRadioButton* statusItems[4] = {};
  QPushButton* search = nullptr;
  QPushButton* OKButton = nullptr;
  TCBGrid* grid = nullptr;
  INPUTKnl* knl = nullptr;
  long recNo = 0;

  // Counts the units of the list as it stands, the list kept where it was.
  UnitCounts countUnits() const;

 public slots:
  // i from 1: all units, STAT "1", STAT "2", STAT "0" or blank.
  void StatusRadioClick(int i);
  void searchClick();
  void OKButtonClick() { accept(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the completion status over the kernel's unit list modally; the
// caption is not used.
void runComplete(const QString& caption, INPUTKnl& kernel);

}  // namespace zemb
