#include "platform/ui/program_style.h"

#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace {

struct Bar : QScrollBar {
  using QScrollBar::QScrollBar;
  QRect part(QStyle::SubControl sc) const {
    QStyleOptionSlider o;
    initStyleOption(&o);
    return style()->subControlRect(QStyle::CC_ScrollBar, &o, sc, this);
  }
};

// A list of two records in a window of fifteen rows: the thumb fills 15/16
// of the groove, at its top on the first record and at its bottom on the
// second, and it must read as the thumb: darker than the groove left over.
TEST(ProgramStyle, AThumbThatFillsMostOfItsBarStillReadsAsTheThumb) {
  ui::ProgramStyle style;
  Bar bar(Qt::Vertical);
  bar.setStyle(&style);
  bar.resize(16, 340);
  bar.setRange(1, 2);
  bar.setPageStep(15);
  for (int value : {1, 2}) {
    bar.setValue(value);
    const QRect groove = bar.part(QStyle::SC_ScrollBarGroove);
    const QRect thumb = bar.part(QStyle::SC_ScrollBarSlider);
    EXPECT_GT(thumb.height(), groove.height() * 4 / 5) << value;
    const int x = thumb.center().x();
    int leftOver;
    if (value == 1) {
      EXPECT_EQ(thumb.top(), groove.top());
      leftOver = (thumb.bottom() + groove.bottom()) / 2;
    } else {
      EXPECT_EQ(thumb.bottom(), groove.bottom());
      leftOver = (groove.top() + thumb.top()) / 2;
    }
    const QImage shown = bar.grab().toImage();
    const int thumbLightness = shown.pixelColor(x, thumb.center().y()).lightness();
    const int grooveLightness = shown.pixelColor(x, leftOver).lightness();
    EXPECT_LT(thumbLightness + 30, grooveLightness) << value;
  }
}

}  // namespace
