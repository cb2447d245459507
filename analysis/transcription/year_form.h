#pragma once
// TYearForm "选择要过录的年度": the years of the data box's YEAR.DBF, each
// shown as "<year>年度", the first one selected; OK hands back the first
// four characters of the entry chosen.
#include "platform/ui/values_dialog.h"

#include <string>

class QListWidget;
class QPushButton;

namespace quelvora {

// A dialog only its OK closes (no close icon, no cancel): Esc leaves it open.
class TYearForm : public ui::ValuesDialog {
  Q_OBJECT

 public:
  explicit TYearForm(QWidget* parent = nullptr);

  QListWidget* ListBox;
  QPushButton* OKButton;

  // Fills the list from <work>/<box>/YEAR.DBF (field 1 of every record in
  // file order); a missing file leaves it empty.
  void FormCreate();
  // The first four characters of the selected entry as GB2312; "" when
  // nothing is selected.
  std::string selectedYear() const;
};

// Shows the year dialog modally. It cannot be cancelled: it closes by its OK
// (or a double-click or Return on an entry), and the year selected is handed
// back; "" only when the list
// was empty, and then no transcription request is sent.
std::string ShowYearForm(QWidget* parent);

}  // namespace quelvora
