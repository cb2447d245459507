#include "data/system/message_form.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {

QFont textFont() {
  QFont f(QStringLiteral("Unifont"));
  f.setPixelSize(18);
  return f;
}

constexpr int margin = 12;          // between the lines and the sides (and, in a larger box, the top)
constexpr int buttonsHeight = TMessageForm::clientHeight - TMessageForm::textBottom;

}  // namespace

TMessageForm::TMessageForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("提示信息"));
  setFixedSize(clientWidth, clientHeight);
  QFont f(QStringLiteral("Unifont"));
  f.setPixelSize(16);
  setFont(f);
  setModal(true);

  OKButton = new QPushButton(QStringLiteral("&Y.确定"), this);
  OKButton->setGeometry(72, 125, 72, 25);
  CancelButton = new QPushButton(QStringLiteral("&N.取消"), this);
  CancelButton->setGeometry(168, 125, 72, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &TMessageForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TMessageForm::CancelButtonClick);
}

void TMessageForm::setSingleButton() {
  single_ = true;
  CancelButton->hide();
  OKButton->move((width() - OKButton->width()) / 2, OKButton->y());
}

void TMessageForm::setButtonCaptions(const QString& ok, const QString& cancel) {
  OKButton->setText(ok);
  CancelButton->setText(cancel);
}

void TMessageForm::OKButtonClick() {
  answer = 1;
  accept();
}

void TMessageForm::CancelButtonClick() {
  answer = 0;
  reject();
}

QString TMessageForm::shownText() const {
  QString shown = messageText;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

int TMessageForm::textFlags() const {
  return Qt::AlignHCenter | Qt::AlignVCenter | (wrapAnywhere_ ? Qt::TextWrapAnywhere : Qt::TextWordWrap);
}

QRect TMessageForm::textBounds() const {
  return QFontMetrics(textFont()).boundingRect(textArea_, textFlags(), shownText());
}

void TMessageForm::fitToText() {
  const QFontMetrics metrics(textFont());
  const QString shown = shownText();
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  const int widest = std::max(clientWidth, screen.width() * 4 / 5);
  auto need = [&](int width) {
    return metrics.boundingRect(QRect(0, 0, width, 1 << 20), textFlags(), shown);
  };
  // The standard box first; a line that cannot be broken widens it, up to
  // most of the screen, beyond which it is broken anywhere.
  int width = clientWidth;
  wrapAnywhere_ = false;
  QRect r = need(width - 2 * margin);
  if (r.width() > width - 2 * margin) {
    width = std::min(widest, r.width() + 2 * margin);
    r = need(width - 2 * margin);
    if (r.width() > width - 2 * margin) {
      wrapAnywhere_ = true;
      r = need(width - 2 * margin);
    }
  }
  const int textHeight = std::max(textBottom, r.height() + 2 * margin);
  const bool standard = width == clientWidth && textHeight == textBottom;
  // The standard box centres the lines in its upper part; either way they
  // keep the margin from the sides that they were measured with.
  textArea_ = standard ? QRect(margin, 0, clientWidth - 2 * margin, textBottom)
                       : QRect(margin, margin, width - 2 * margin, r.height());
  setFixedSize(width, textHeight + buttonsHeight);
  // The buttons keep their places against the middle of the box.
  const int middle = width / 2;
  OKButton->move(single_ ? middle - OKButton->width() / 2 : middle - 84, textHeight);
  CancelButton->move(middle + 12, textHeight);
}

void TMessageForm::showEvent(QShowEvent* event) {
  fitToText();
  QDialog::showEvent(event);
}

void TMessageForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  p.setFont(textFont());
  // The lines are wrapped to the width and centred as one block above the buttons.
  p.drawText(textArea_, textFlags(), shownText());
}
