#include "data/system/meter_form.h"

#include <QApplication>
#include <QProgressBar>
#include <algorithm>

TMeterForm::TMeterForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("MeterForm"));
  setFixedSize(310, 68);
  Progress = new QProgressBar(this);
  Progress->setGeometry(24, 24, 265, 17);
  Progress->setTextVisible(true);
  Progress->setAlignment(Qt::AlignCenter);
  refresh();
}

void TMeterForm::setMaxValue(long long maximum) {
  max_ = maximum;
  value_ = 0;
  refresh();
}

void TMeterForm::setUserValue(long long value) {
  const long long before = value_;
  value_ = value;
  // A loop reports every step; the window changes only when the bar or its
  // percentage does, and only then is it drawn and are events let through.
  if (shownValue(before) == shownValue(value_) && percentOf(before) == percentOf(value_)) return;
  // A new figure is drawn at most every 40 ms, and always when the bar is full.
  if (drawn_.isValid() && drawn_.elapsed() < 40 && shownValue(value_) < 1000) return;
  refresh();
}

int TMeterForm::shownValue(long long value) const {
  if (max_ <= 0) return 0;
  long double ratio = static_cast<long double>(std::clamp(value, 0LL, max_)) / max_;
  return static_cast<int>(ratio * 1000);
}

long long TMeterForm::percentOf(long long value) const {
  return max_ > 0 ? static_cast<long long>(static_cast<long double>(value) * 100 / max_) : 0;
}

QString TMeterForm::percentText() const { return QStringLiteral("%1%").arg(percentOf(value_)); }

void TMeterForm::refresh() {
  // The bar works in thousandths so that any 64-bit maximum fits its int
  // range; its range never becomes 0..0, which would animate as "busy".
  Progress->setRange(0, 1000);
  Progress->setValue(shownValue(value_));
  Progress->setFormat(percentText());
  if (isVisible()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  drawn_.start();
}
