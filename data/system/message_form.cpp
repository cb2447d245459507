#include "data/system/message_form.h"

#include <QPainter>
#include <QPushButton>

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
  CancelButton->hide();
  OKButton->move((clientWidth - OKButton->width()) / 2, OKButton->y());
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

void TMessageForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  QFont f(QStringLiteral("Unifont"));
  f.setPixelSize(18);
  p.setFont(f);
  QString shown = messageText;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // The lines are wrapped to the width and centred as one block above the buttons.
  p.drawText(QRect(0, 0, clientWidth, textBottom),
             Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, shown);
}
