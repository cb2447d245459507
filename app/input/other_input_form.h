#pragma once
// The supplementary-item dialog "补充项录入": one editor per supplementary
// item of the current table, bound to the current kernel's item record (the
// kernel keeps that record on the current unit). Numeric items take only
// numbers; character items take their text, cut to the field's width.
#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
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
  std::vector<QLineEdit*> editors;

  // Writes the character items' texts into the record (numeric items write
  // themselves as they are left) and the record into the file.
  bool writeRecord();

 protected:
  void showEvent(QShowEvent* event) override;
};

// The supplementary-item callback of the layout control in data entry:
// shows the dialog modally over curKnl; always true.
bool runOtherInput();

}  // namespace zemb
