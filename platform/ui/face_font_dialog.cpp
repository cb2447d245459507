/*
 * A modal font picker for a stored face, size and underline. The face list shows the named faces
 * first, then the installed Simplified Chinese families that are neither already named (ignoring
 * case) nor private. Each entry keeps the GB2312 bytes it stands for, so the face returned is
 * those bytes rather than a re-encoding of the shown text. The size box and the underline box,
 * together with the list, redraw the sample through chosen() whenever they change. chooseFaceFont
 * runs the dialog and returns its choice only when it is accepted.
 */
#include "platform/ui/face_font_dialog.h"

#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdlib>

namespace ui {

namespace {

// Each list entry carries the GB2312 face name it stores.
constexpr int storedRole = Qt::UserRole;

QListWidgetItem* addFace(QListWidget* list, const QString& shown, const std::string& stored) {
  auto* item = new QListWidgetItem(shown, list);
  // The bytes kept here are exactly what chosen() hands back.
  item->setData(storedRole, QByteArray::fromStdString(stored));
  // Each entry is written in the font it gives, all entries equally high.
  item->setFont(makeFont(FontSpec{stored, 16}));
  item->setSizeHint(QSize(0, 22));
  return item;
}

}  // namespace

QStringList namedFaces() {
  return {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("仿宋"), QStringLiteral("楷体"),
          QStringLiteral("Fixedsys")};
}

FaceFontDialog::FaceFontDialog(const FontSpec& initial, QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("字体"));
  setFont(makeFont(FontSpec{"Fixedsys", 16}));

  FaceList = new QListWidget(this);
  FaceList->setObjectName("FaceList");
  // A named face whose name does not encode is stored as "Fixedsys".
  for (const QString& face : namedFaces()) addFace(FaceList, face, text::encode(face).value_or("Fixedsys"));
  const QStringList named = namedFaces();
  for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
    if (!named.contains(family, Qt::CaseInsensitive) && !QFontDatabase::isPrivateFamily(family))
      addFace(FaceList, family, storedFace(family));

  SizeBox = new QSpinBox(this);
  SizeBox->setObjectName("SizeBox");
  SizeBox->setRange(6, 120);
  SizeBox->setSuffix(QStringLiteral(" 像素"));
  // The sign of the height is dropped and 0 becomes 16: -12 shows 12. A value outside 6..120 is
  // clamped by the spin box.
  const int height = std::abs(initial.pixelHeight);
  SizeBox->setValue(height == 0 ? 16 : height);

  UnderlineBox = new QCheckBox(QStringLiteral("&U.下划线"), this);
  UnderlineBox->setChecked(initial.underline);

  auto* sampleBox = new QGroupBox(QStringLiteral("示例"), this);
  Sample = new QLabel(QStringLiteral("AaBbYyZz 中文字样"), sampleBox);
  Sample->setAlignment(Qt::AlignCenter);
  Sample->setMinimumSize(260, 80);
  (new QVBoxLayout(sampleBox))->addWidget(Sample);

  OKButton = new QPushButton(QStringLiteral("&O.确定"), this);
  CancelButton = new QPushButton(QStringLiteral("&C.取消"), this);

  auto* faceLabel = new QLabel(QStringLiteral("&F.字体"), this);
  faceLabel->setBuddy(FaceList);
  auto* sizeLabel = new QLabel(QStringLiteral("&S.大小"), this);
  sizeLabel->setBuddy(SizeBox);

  auto* grid = new QGridLayout;
  grid->addWidget(faceLabel, 0, 0);
  grid->addWidget(sizeLabel, 0, 1);
  grid->addWidget(FaceList, 1, 0, 3, 1);
  grid->addWidget(SizeBox, 1, 1);
  grid->addWidget(UnderlineBox, 2, 1);
  grid->setRowStretch(3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid, 1);
  main->addWidget(sampleBox);
  main->addLayout(buttons);

  // The entry of the face the cell has: by its stored name, else by its
  // shown name without regard to case; a face not in the list shows as the
  // one it is drawn with, 宋体.
  int current = 0;
  const QString shown = text::decode(text::trim(initial.face));
  // Both loops run backwards, so the lowest matching row wins. The stored-name loop runs second
  // and overrides a shown-name match. A face padded with blanks matches only by its trimmed,
  // decoded name, since the byte comparison uses it untrimmed.
  for (int i = FaceList->count() - 1; i >= 0; --i) {
    const QListWidgetItem* item = FaceList->item(i);
    if (item->text().compare(shown, Qt::CaseInsensitive) == 0) current = i;
  }
  for (int i = FaceList->count() - 1; i >= 0; --i)
    if (FaceList->item(i)->data(storedRole).toByteArray().toStdString() == initial.face) current = i;
  // The current row is set before currentRowChanged is connected, so the first sample is drawn by
  // the explicit showSample() below.
  FaceList->setCurrentRow(current);
  FaceList->setFocus();

  connect(FaceList, &QListWidget::currentRowChanged, this, [this] { showSample(); });
  connect(FaceList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(SizeBox, &QSpinBox::valueChanged, this, [this] { showSample(); });
  connect(UnderlineBox, &QCheckBox::toggled, this, [this] { showSample(); });
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  showSample();
  resize(460, 420);
}

FontSpec FaceFontDialog::chosen() const {
  FontSpec font;
  const QListWidgetItem* item = FaceList->currentItem();
  // With no current entry the face falls back to 宋体.
  font.face = item ? item->data(storedRole).toByteArray().toStdString() : text::gbLiteral("宋体");
  // The spin box only holds 6..120, so the face returned always has a positive height, even when
  // the initial one was negative or zero.
  font.pixelHeight = SizeBox->value();
  font.underline = UnderlineBox->isChecked();
  return font;
}

void FaceFontDialog::showSample() { Sample->setFont(makeFont(chosen())); }

std::optional<FontSpec> chooseFaceFont(QWidget* owner, const FontSpec& initial) {
  FaceFontDialog dialog(initial, owner);
  // Cancel, Esc and the title bar's close all reject, giving nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.chosen();
}

}  // namespace ui
