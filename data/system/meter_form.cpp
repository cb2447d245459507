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
  value_ = value;
  refresh();
}

QString TMeterForm::percentText() const {
  long long pct = max_ > 0 ? static_cast<long long>(static_cast<long double>(value_) * 100 / max_) : 0;
  return QStringLiteral("%1%").arg(pct);
}

void TMeterForm::refresh() {
  // The bar works in thousandths so that any 64-bit maximum fits its int
  // range; its range never becomes 0..0, which would animate as "busy".
  Progress->setRange(0, 1000);
  int shown = 0;
  if (max_ > 0) {
    long double ratio = static_cast<long double>(std::clamp(value_, 0LL, max_)) / max_;
    shown = static_cast<int>(ratio * 1000);
  }
  Progress->setValue(shown);
  Progress->setFormat(percentText());
  if (isVisible()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
