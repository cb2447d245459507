/*
 * Asks for a custom paper width and height in centimetres. The constructor builds two edits of at
 * most six characters and filters their keys through eventFilter, so that keys typing anything but
 * ASCII digits or "." are dropped before the edit sees them. FormShow copies width and height into
 * the edits, once at construction and again on each show. OK parses both edits back into width and
 * height and sets okFlag to 1, while Cancel sets it to 0. showPaperDlg runs the dialog modally and
 * copies the values out only when okFlag is set.
 */
#include "tables/print/paper_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {
// Returns true for a key that is to be dropped. The editing keys listed below pass whatever text
// they carry. Any other key passes only when each character it types is an ASCII digit or "."; a
// full-width digit such as "３", for which isDigit is true, is still dropped by the unicode() < 128
// test.
bool discardKey(const QKeyEvent* key) {
  // Only typed characters are sifted: the dialog's keys (Return confirms,
  // Esc cancels, Tab moves) carry control characters but type nothing.
  switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return false;
    default:
      break;
  }
  const QString t = key->text();
  if (t.isEmpty()) return false;  // navigation and other keys without text
  for (QChar c : t)
    if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.')) return true;
  return false;
}
}  // namespace

TPaperDlg::TPaperDlg(double widthCm, double heightCm, QWidget* parent)
    : QDialog(parent), width(widthCm), height(heightCm) {
  setWindowTitle(QStringLiteral("设置打印纸"));
  PWidth = new QLineEdit(this);
  PHeight = new QLineEdit(this);
  PWidth->setObjectName(QStringLiteral("PWidth"));
  PHeight->setObjectName(QStringLiteral("PHeight"));
  // Six characters hold a value such as "123.45".
  PWidth->setMaxLength(6);
  PHeight->setMaxLength(6);
  PWidth->installEventFilter(this);
  PHeight->installEventFilter(this);
  OKBtn = new QPushButton(QStringLiteral("&O.确定"), this);
  CancelBtn = new QPushButton(QStringLiteral("&C.取消"), this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("纸宽"), this), 0, 0);
  grid->addWidget(PWidth, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("厘米"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("纸高"), this), 1, 0);
  grid->addWidget(PHeight, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("厘米"), this), 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* root = new QVBoxLayout(this);
  root->addLayout(grid);
  root->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, &TPaperDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TPaperDlg::CancelBtnClick);
  // The edits are filled now, and showEvent fills them again, so a dialog shown a second time
  // starts from width and height as last stored.
  FormShow();
}

void TPaperDlg::FormShow() {
  // Format 'g' with 15 significant digits prints 21 as "21" and 29.7 as "29.7", without trailing
  // zeros.
  PWidth->setText(QString::number(width, 'g', 15));
  PHeight->setText(QString::number(height, 'g', 15));
}

void TPaperDlg::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TPaperDlg::OKBtnClick() {
  // Text that is not a number gives 0.
  width = std::atof(PWidth->text().toLatin1().constData());
  // atof reads only the leading number, so "1.2.3" gives 1.2.
  height = std::atof(PHeight->text().toLatin1().constData());
  okFlag = 1;
  accept();
}

void TPaperDlg::CancelBtnClick() {
  okFlag = 0;
  reject();
}

bool TPaperDlg::PWidthKeyPress(const QKeyEvent* key) const { return discardKey(key); }
bool TPaperDlg::PHeightKeyPress(const QKeyEvent* key) const { return discardKey(key); }

bool TPaperDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning true consumes the key so the edit never sees it. Other events and admitted keys go
    // on to QDialog's filter.
    if (watched == PWidth && PWidthKeyPress(key)) return true;
    if (watched == PHeight && PHeightKeyPress(key)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

int showPaperDlg(double* widthCm, double* heightCm) {
  TPaperDlg dlg(*widthCm, *heightCm);
  dlg.exec();
  // Cancel, Esc or closing the window leaves okFlag at 0, and the caller's values stay untouched.
  if (!dlg.okFlag) return 0;
  *widthCm = dlg.width;
  *heightCm = dlg.height;
  return 1;
}
