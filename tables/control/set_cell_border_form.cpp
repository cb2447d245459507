/*
 * Builds the border dialog, keeps each edge's border type in a field, and renders the preview
 * square into an off-screen image that paintEvent copies to the window. An edge button copies the
 * list's current row into its field and calls drawPreview, which redraws all four edges over the
 * image and schedules a repaint. chooseCellBorders seeds the four fields and runs the dialog
 * modally. It copies the fields back only when OkButtonClick has set accepted.
 */
#include "tables/control/set_cell_border_form.h"

#include "platform/ui/font_faces.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <qdrawutil.h>

namespace {

// The preview image is made this size too, so drawn at (0, 0) it covers the whole client area.
constexpr int clientWidth = 515, clientHeight = 294;
const QRect edgeFrame(16, 16, 353, 201);  // the raised frame around the preview

// The four parallel lines of an edge, from the inner line outwards: true is
// black, false the face colour (which erases).
constexpr bool edgeLines[5][4] = {
    {true, true, false, false},   // 0 粗线
    {true, false, false, false},  // 1 细线
    {true, false, true, false},   // 2 双细线
    {true, false, true, true},    // 3 文武线
    {false, false, false, false}, // 4 空线
};

}  // namespace

TSetCellBorderForm::TSetCellBorderForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8("设置表格单元边框线形"));
  setModal(true);
  // A single fixed border with no minimise, maximise or help button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(clientWidth, clientHeight);
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));

  auto* label = new QLabel(QString::fromUtf8("线型类型"), this);
  label->setGeometry(392, 16, 96, 20);

  ListBox = new QListWidget(this);
  ListBox->setGeometry(384, 48, 113, 169);
  for (const char* item : {"粗线", "细线", "双细线", "文武线", "空线"}) {
    auto* it = new QListWidgetItem(QString::fromUtf8(item), ListBox);
    it->setSizeHint(QSize(0, 20));  // room for the 16-pixel face
  }
  // With row 1 current, an edge button pressed before any choice applies type 1.
  ListBox->setCurrentRow(1);

  auto button = [this](const char* caption, int x, int y) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setGeometry(x, y, 100, 25);
    return b;
  };
  // The & makes the next character the button's Alt shortcut, so Alt+U sets the top edge.
  UpButton = button("&U上线类型", 140, 33);
  LeftButton = button("&L.左线类型", 28, 105);
  RightButton = button("&R.右线类型", 252, 105);
  DownButton = button("&D.下线类型", 140, 177);
  OkButton = new QPushButton(QString::fromUtf8("&O.确定"), this);
  OkButton->setGeometry(304, 248, 75, 25);
  CanButton = new QPushButton(QString::fromUtf8("&C.取消"), this);
  CanButton->setGeometry(400, 248, 75, 25);

  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CanButton, &QPushButton::clicked, this, [this] { CanButtonClick(); });
  connect(UpButton, &QPushButton::clicked, this, [this] { UpButtonClick(); });
  connect(DownButton, &QPushButton::clicked, this, [this] { DownButtonClick(); });
  connect(LeftButton, &QPushButton::clicked, this, [this] { LeftButtonClick(); });
  connect(RightButton, &QPushButton::clicked, this, [this] { RightButtonClick(); });

  // The face colour makes undrawn parts match the dialog, and makes the face-coloured pens in
  // drawPreview act as erasers.
  preview_ = QImage(clientWidth, clientHeight, QImage::Format_RGB32);
  preview_.fill(palette().color(QPalette::Window));
}

// currentRow is -1 when no row is current. Cast to uint8_t by the edge buttons, that becomes 255,
// which drawPreview skips, so that edge keeps its old lines.
int TSetCellBorderForm::chosenType() const { return ListBox->currentRow(); }

void TSetCellBorderForm::OkButtonClick() {
  // chooseCellBorders reads this flag, not the result of exec.
  accepted = true;
  accept();
}

void TSetCellBorderForm::CanButtonClick() {
  accepted = false;
  reject();
}

void TSetCellBorderForm::UpButtonClick() {
  borderTop = static_cast<std::uint8_t>(chosenType());
  drawPreview();
}
void TSetCellBorderForm::DownButtonClick() {
  borderBottom = static_cast<std::uint8_t>(chosenType());
  drawPreview();
}
void TSetCellBorderForm::LeftButtonClick() {
  borderLeft = static_cast<std::uint8_t>(chosenType());
  drawPreview();
}
void TSetCellBorderForm::RightButtonClick() {
  borderRight = static_cast<std::uint8_t>(chosenType());
  drawPreview();
}

void TSetCellBorderForm::drawPreview() {
  QPainter p(&preview_);
  const QColor face = palette().color(QPalette::Window);
  // For line k of an edge, picks black or the face colour from edgeLines and lets line(k) draw k
  // pixels outside the square. Type 2 gives black at k = 0 and 2 and face at 1 and 3: two thin
  // lines with a gap.
  auto edge = [&](std::uint8_t type, auto line) {
    if (type > 4) return;
    for (int k = 0; k < 4; ++k) {
      p.setPen(edgeLines[type][k] ? QColor(Qt::black) : face);
      line(k);
    }
  };
  // Each line runs k pixels further at both ends, so the corners meet: top line k = 3 goes from
  // (133, 69) to (244, 69). The left and right edges are drawn last, so they overwrite the corner
  // pixels of the top and bottom.
  constexpr int l = squareLeft, t = squareTop, r = squareRight, b = squareBottom;
  edge(borderTop, [&](int k) { p.drawLine(l - k, t - k, r + k, t - k); });
  edge(borderBottom, [&](int k) { p.drawLine(l - k, b + k, r + k, b + k); });
  edge(borderLeft, [&](int k) { p.drawLine(l - k, t - k, l - k, b + k); });
  edge(borderRight, [&](int k) { p.drawLine(r + k, t - k, r + k, b + k); });
  p.end();
  update();
}

void TSetCellBorderForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, preview_);
  // The frame is drawn after the image so it stays visible; false gives a raised panel with
  // 2-pixel lines.
  qDrawShadePanel(&p, edgeFrame, palette(), false, 2);
}

void TSetCellBorderForm::showEvent(QShowEvent* e) {
  drawPreview();
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(e);
}

bool chooseCellBorders(std::uint8_t& top, std::uint8_t& bottom, std::uint8_t& left, std::uint8_t& right,
                       QWidget* owner) {
  TSetCellBorderForm form(owner);
  form.borderTop = top;
  form.borderBottom = bottom;
  form.borderLeft = left;
  form.borderRight = right;
  form.drawPreview();
  form.exec();
  // Cancel or closing the window leaves accepted false, so the four arguments keep their values.
  if (!form.accepted) return false;
  top = form.borderTop;
  bottom = form.borderBottom;
  left = form.borderLeft;
  right = form.borderRight;
  return true;
}
