/*
 * ProgramStyle takes over only scroll bars whose thumb is to be drawn. The base style paints the
 * groove and arrows first, then a flat thumb rectangle is drawn in a darkened button colour. Every
 * other control is passed on to QProxyStyle unchanged.
 */
#include "platform/ui/program_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

namespace ui {

ProgramStyle::ProgramStyle() = default;

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // Groove and arrows as the platform draws them, then the thumb on top.
  QStyleOptionSlider rest = *bar;
  rest.subControls &= ~SubControls(SC_ScrollBarSlider);
  QProxyStyle::drawComplexControl(control, &rest, painter, widget);
  if (bar->minimum == bar->maximum) return;  // nothing to scroll: no thumb

  const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
  if (thumb.isEmpty()) return;
  const QColor face = bar->palette.color(QPalette::Button);
  const bool enabled = bar->state & State_Enabled;
  const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
  const bool hovered = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_MouseOver);
  // darker() takes a percentage: 138 divides the button colour's brightness by 1.38. Pressed
  // thumbs darken most (160), then hovered (148), then idle (138), and disabled least (115).
  const int shade = !enabled ? 115 : pressed ? 160 : hovered ? 148 : 138;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(face.darker(enabled ? 175 : 130));
  painter->setBrush(face.darker(shade));
  // A one-pixel pen drawn without antialiasing covers one pixel more than the rectangle's width
  // and height. Insetting by 1 on the left and top and 2 on the right and bottom leaves a
  // one-pixel margin on every side.
  painter->drawRect(thumb.adjusted(1, 1, -2, -2));
  painter->restore();
}

void installProgramStyle() { QApplication::setStyle(new ProgramStyle); }

}  // namespace ui
