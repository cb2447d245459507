#pragma once
// The dialog "选择校核期别" (TBTCheckForm) of the inter-table check: the
// frequency ("年报", "半年报", "季报", "月报") and one of its periods.
#include <QDialog>

class QComboBox;
class QPushButton;

namespace zemb {

class TBTCheckForm : public QDialog {
  Q_OBJECT
 public:
  explicit TBTCheckForm(QWidget* owner = nullptr);

  QComboBox* ComboBoxPinDu = nullptr;
  QComboBox* ComboBoxQI = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

 public slots:
  void ComboBoxPinDuClick(int index);
  void ComboBoxQIClick(int index);
  void OKButtonClick();
  void CancelButtonClick();

 protected:
  // Closing the dialog otherwise cancels it.
  void reject() override { done(-1); }
};

// Shows the dialog; the index (from 0) of the chosen period, or -1 when
// cancelled. Sets checkFrequency and checkPeriod.
int runBTCheck();

}  // namespace zemb
