// The ZEMB forms with a single border and no border icons ask the window
// system for a caption only (no system menu, no minimise, maximise or close
// box) and keep their size.
#include "borderless_forms.h"
#include "demo_scene.h"

#include <QPushButton>

namespace {

TEST(BorderIcons, TheFormsWithoutBorderIconsAskForACaptionOnlyAndKeepTheirSize) {
  keyboardtest::Demo d("C10101");
  testsupport::expectNoBorderIcons(keyboardtest::borderlessForms(d.tableList));
}

// 打印报表 widened by its unit box is still of one size.
TEST(BorderIcons, ThePrintRangeWidenedForUnitsKeepsItsSize) {
  TSetPageForm form(3, true, 2, nullptr);
  form.show();
  form.MoreButton->click();
  EXPECT_EQ(form.minimumWidth(), 630);
  EXPECT_TRUE(testsupport::hasNoBorderIcons(form));
}

}  // namespace
