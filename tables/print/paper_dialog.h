#pragma once
// The custom paper size dialog "设置打印纸": width and height in centimetres.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QKeyEvent;

class TPaperDlg : public QDialog {
  Q_OBJECT
 public:
  TPaperDlg(double widthCm, double heightCm, QWidget* parent = nullptr);

  QLineEdit* PWidth;
  QLineEdit* PHeight;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  double width;   // centimetres
  double height;
  int okFlag = 0;

  void FormShow();
  void OKBtnClick();
  void CancelBtnClick();
  // True when the key is to be discarded: only digits, "." and backspace
  // reach the edits.
  bool PWidthKeyPress(const QKeyEvent* key) const;
  bool PHeightKeyPress(const QKeyEvent* key) const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the dialog modally with the given size; on OK writes the entered
// values back and returns 1, else leaves them and returns 0.
int showPaperDlg(double* widthCm, double* heightCm);
