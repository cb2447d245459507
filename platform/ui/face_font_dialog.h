#pragma once
// The font dialog of the layout editor. It offers the faces a layout stores
// by name ("宋体", "黑体", "仿宋", "楷体" and "Fixedsys"), each drawn with the
// installed font it maps to, then the installed families that write Chinese,
// a pixel height and underlining, with a sample of the choice. The result
// is a FontSpec whose face is the GB2312 name the layout keeps: a named face
// as it is named, an installed family by the face it stands for.
#include "platform/ui/text_metrics.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace ui {

// The faces offered by their own names, in the order listed.
QStringList namedFaces();

class FaceFontDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FaceFontDialog(const FontSpec& initial, QWidget* owner = nullptr);

  QListWidget* FaceList;
  QSpinBox* SizeBox;
  QCheckBox* UnderlineBox;
  QLabel* Sample;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  // The font as chosen so far.
  FontSpec chosen() const;

 private:
  void showSample();
};

// Runs the dialog; the chosen font, none when cancelled.
std::optional<FontSpec> chooseFaceFont(QWidget* owner, const FontSpec& initial);

}  // namespace ui
