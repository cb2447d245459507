#include "data/system/message_form.h"

#include "data/system/message_lines.h"
#include "platform/ui/font_faces.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {

// The box's own text font: "Fixedsys", 18 pixels high.
QFont textFont() { return ui::makeFont(ui::FontSpec{"Fixedsys", 18}); }

constexpr int margin = 12;          // between the lines and the sides (and, in a larger box, the top)
constexpr int hang = 12;            // how far a closing mark may reach into the side margins together
constexpr int lineGap = 3;          // free pixels between the ink of two lines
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

QRect TMessageForm::textBounds() const {
  QRect r;
  for (const QRect& line : lineRects_) r = r.united(line);
  return r;
}

void TMessageForm::fitToText() {
  const QFontMetrics metrics(textFont(), this);
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  const int widest = std::max(clientWidth, screen.width() * 4 / 5);
  // The standard box first; a file name or other Latin run that does not
  // fit widens it, up to most of the screen, beyond which it is broken.
  int width = clientWidth;
  const int run = widestLatinRun(messageText, metrics);
  if (run > width - 2 * margin) width = std::min(widest, run + 2 * margin);
  lines_ = wrapMessageLines(messageText, metrics, width - 2 * margin, hang);

  // Every line takes the font's ascent and descent, more where a glyph's ink
  // reaches beyond them; lines follow one another at that height, at least
  // the font's line spacing, and a gap, so that their ink never meets.
  int above = metrics.ascent(), below = metrics.descent();
  for (const QString& line : lines_) {
    if (line.isEmpty()) continue;
    const QRect ink = metrics.boundingRect(line);
    above = std::max(above, -ink.top());
    below = std::max(below, ink.bottom() + 1);
  }
  const int lineHeight = above + below;
  const int step = std::max(metrics.lineSpacing(), lineHeight) + lineGap;
  const int count = static_cast<int>(lines_.size());
  const int blockHeight = count * step - (step - lineHeight);

  const int textHeight = std::max(textBottom, blockHeight + 2 * margin);
  const bool standard = width == clientWidth && textHeight == textBottom;
  // The standard box centres the block in its upper part; a larger one
  // starts it at the margin.
  const int top = standard ? (textBottom - blockHeight) / 2 : margin;
  lineOrigins_.clear();
  lineRects_.clear();
  for (int i = 0; i < count; ++i) {
    const int w = metrics.horizontalAdvance(lines_[i]);
    const QPoint origin((width - w) / 2, top + i * step + above);
    QRect r(origin.x(), origin.y() - above, w, lineHeight);
    if (!lines_[i].isEmpty()) r = r.united(metrics.boundingRect(lines_[i]).translated(origin));
    lineOrigins_.push_back(origin);
    lineRects_.push_back(r);
  }
  setFixedSize(width, textHeight + buttonsHeight);
  // The buttons keep their places against the middle of the box.
  const int middle = width / 2;
  OKButton->move(single_ ? middle - OKButton->width() / 2 : middle - 84, textHeight);
  CancelButton->move(middle + 12, textHeight);
}

void TMessageForm::showEvent(QShowEvent* event) {
  fitToText();
  // Centred on the screen at its fitted size, whichever window owns it.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

void TMessageForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  p.setFont(textFont());
  p.setPen(palette().color(QPalette::ButtonText));
  // Each line on its own baseline, as laid out.
  for (std::size_t i = 0; i < lineOrigins_.size() && i < static_cast<std::size_t>(lines_.size()); ++i)
    p.drawText(lineOrigins_[i], lines_[static_cast<qsizetype>(i)]);
}
