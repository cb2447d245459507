#pragma once
// The form "定义无意义项" that asks for the fixed text marking selected
// layout cells as no-meaning cells.
#include <QDialog>

#include <cstddef>
#include <string>

class QLineEdit;
class QPushButton;

// Longest fixed text, in GB2312 bytes.
inline constexpr std::size_t nonMeanTextLimit = 20;

class TNonMeanForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNonMeanForm(QWidget* owner);

  QLineEdit* Edit = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  int accepted = 0;

 public slots:
  void OkButtonClick();
  void CancelButtonClick();
};

// The edit text as GB2312, at most nonMeanTextLimit bytes and never ending in
// half a character. False (with a message) when a character has no GB2312 form.
bool nonMeanTextFrom(const QString& typed, std::string& out);

// Shows the form modally. When OK was pressed and the text converts, the
// text goes into `buffer` and the result is 1; otherwise 0 and `buffer` is
// left unchanged.
int askNonMeanText(std::string& buffer);
