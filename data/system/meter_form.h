#pragma once
// The progress window: a caption and a bar that shows position against
// maximum as a percentage. A maximum of 0 shows an empty bar, never a busy
// animation; a position beyond the maximum fills the bar and its percentage
// text shows the true figure.
#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QProgressBar;

class TMeterForm : public QDialog {
  Q_OBJECT
 public:
  explicit TMeterForm(QWidget* owner = nullptr);

  void setMaxValue(long long maximum);
  void setUserValue(long long value);
  long long maxValue() const { return max_; }
  long long userValue() const { return value_; }
  QString percentText() const;

  QProgressBar* Progress;

 private:
  void refresh();
  // The bar's value (thousandths of the maximum) and the percentage shown for a position.
  int shownValue(long long value) const;
  long long percentOf(long long value) const;
  long long max_ = 0;
  long long value_ = 0;
  QElapsedTimer drawn_;  // since the form was last refreshed
};
