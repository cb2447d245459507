#pragma once
// The program's widget style: the platform's own, except that a scroll bar's
// thumb is drawn clearly darker than its groove. In the toolkit's default
// look the thumb is lighter than the groove, so a thumb that fills most of
// its bar (a list shorter than its window) reads as a small grey thumb at
// the other end, the wrong way round.
#include <QProxyStyle>

namespace ui {

class ProgramStyle final : public QProxyStyle {
 public:
  // Over the application's default style.
  ProgramStyle();
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

// Makes ProgramStyle the application's style (the application owns it).
void installProgramStyle();

}  // namespace ui
