/*
 * Asks for a no-meaning cell's fixed text in a small fixed-size form. Typing is held to
 * nonMeanTextLimit bytes. OK and Cancel set accepted and close the form. askNonMeanText runs the
 * form modally and converts the text with nonMeanTextFrom. buffer changes only when OK was pressed
 * and every character has a GB2312 form.
 */
#include "data/dialogs/non_mean_form.h"

#include "platform/text/gb2312.h"
#include "platform/ui/byte_limit.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

TNonMeanForm::TNonMeanForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("定义无意义项"));
  setFixedSize(240, 174);
  QFont font(QStringLiteral("Unifont"));
  font.setPixelSize(16);
  setFont(font);

  Edit = new QLineEdit(this);
  Edit->setGeometry(24, 48, 193, 24);
  // Typing stops at the limit as it is typed; nonMeanTextFrom still cuts the result again.
  ui::limitBytes(Edit, nonMeanTextLimit);

  OkButton = new QPushButton(QStringLiteral("&O.确定"), this);
  OkButton->setGeometry(48, 120, 60, 25);
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);
  CancelButton->setGeometry(128, 120, 60, 25);
  connect(OkButton, &QPushButton::clicked, this, &TNonMeanForm::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TNonMeanForm::CancelButtonClick);
}

void TNonMeanForm::OkButtonClick() {
  accepted = 1;
  // Closing ends exec in askNonMeanText, which then reads accepted.
  close();
}

void TNonMeanForm::CancelButtonClick() {
  accepted = 0;
  close();
}

bool nonMeanTextFrom(const QString& typed, std::string& out) {
  QString bad;
  auto gb = text::encode(typed, &bad);
  if (!gb) {
    ui::errorBeep();
    ui::seam().information(QStringLiteral("提示"),
                           QStringLiteral("字符“%1”不能保存，请改用其他字符!").arg(bad));
    return false;
  }
  out = text::cut(*gb, nonMeanTextLimit);
  return true;
}

int askNonMeanText(std::string& buffer) {
  // The active window may be null, and then the form has no owner.
  TNonMeanForm form(QApplication::activeWindow());
  form.exec();
  if (form.accepted != 1) return 0;
  std::string text;
  // A text that fails to convert returns 0 after its message.
  if (!nonMeanTextFrom(form.Edit->text(), text)) return 0;
  buffer = std::move(text);
  return 1;
}
