#pragma once
// The input settings "报表录入的基本设置" (TInputSetForm): where the grid's
// Enter key moves, whether the report body draws row lines, whether the
// cursor keeps its row when the unit changes and whether a unit is checked
// before the data-entry window leaves it. The last two hold for the whole
// process and are never stored: every start begins with the cursor kept and
// no automatic check.
#include "data/grid/cb_grid_core.h"

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;

namespace zemb {

// The grid's own switch (on: a unit change keeps the grid's row).
inline int32_t& keepCursorOnUnitChange = keepCursor;
// On: a unit must pass its check before the data-entry window moves on.
extern int32_t autoCheckUnit;

class TInputSetForm : public QDialog {
  Q_OBJECT
 public:
  explicit TInputSetForm(QWidget* owner = nullptr);

  QButtonGroup* CursorRadio = nullptr;
  QRadioButton* cursorRight = nullptr;  // item 0
  QRadioButton* cursorDown = nullptr;   // item 1
  QCheckBox* haveRowLine = nullptr;
  QCheckBox* cursorPos = nullptr;
  QCheckBox* DataCheck = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  bool accepted_ = false;

 public slots:
  void OKButtonClick();
  void CancelButtonClick();
};

// Shows the dialog with the grid's two values and the process settings;
// closed with OK it writes all four back, otherwise nothing changes.
void runInputSet(bool& enterMovesRight, bool& rowLinesShown);

}  // namespace zemb
