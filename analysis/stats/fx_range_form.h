#pragma once
// TFXRangeForm "设置图形分析范围": the block of a result table a chart shows,
// first and last column item and first and last row (rows counted from the
// first record of the result, the total row included).
#include "platform/ui/values_dialog.h"

class QPushButton;
class QSpinBox;

namespace quelvora {

// A dialog only its OK closes (no close icon, no cancel): Esc leaves it open.
class TFXRangeForm : public ui::ValuesDialog {
  Q_OBJECT

 public:
  explicit TFXRangeForm(QWidget* owner = nullptr);

  // The last row := the rows of the current kernel's result
  // (countResultRows); the last column := the column items of the current
  // table definition. The first row and column stay 1.
  void PresetRange();

  QSpinBox* startColEdit = nullptr;
  QSpinBox* endColEdit = nullptr;
  QSpinBox* startRowEdit = nullptr;
  QSpinBox* endRowEdit = nullptr;
  QPushButton* OKButton = nullptr;
};

// Asks for the range; always 1. The four values are those of the spin edits
// when the dialog closes.
int ShowFXRangeForm(int& firstCol, int& lastCol, int& firstRow, int& lastRow);

}  // namespace quelvora
