#pragma once
// The supplementary-item dialog "补充项录入": for each supplementary item of
// the current table its caption, an editor bound to the item's field of the
// current kernel's item record (the kernel keeps that record on the current
// unit) and its unit text, on a scroll box. The editors write their fields
// as they are left; an emptied editor blanks its field. Numeric items take
// only numbers; character items take their text, cut to the field's width.
#include "data/dialogs/field_edit.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zemb {

class TOtherInputForm : public QDialog {
  Q_OBJECT
 public:
  explicit TOtherInputForm(QWidget* owner = nullptr);

  QScrollArea* ScrollBox = nullptr;
  QPushButton* OKButton = nullptr;
  std::vector<QLabel*> captions;
  std::vector<QLabel*> units;
  std::vector<TFieldEdit*> editors;

  // Writes the item record, as the editors left it, into the file.
  bool writeRecord();

 protected:
  void showEvent(QShowEvent* event) override;
};

// The supplementary-item callback of the layout control in data entry:
// shows the dialog modally over curKnl; always true.
bool runOtherInput();

}  // namespace zemb
