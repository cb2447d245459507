// The layout control as a window: what construction gives it.
#include "tables/control/cbetab.h"
#include "tables/print/page_setup.h"

#include <gtest/gtest.h>

namespace {

// A column packing, orientation or margins chosen while printing one
// window's table do not carry into the next window: its control starts the
// page set-up from the defaults, whatever mode it shows.
TEST(LayoutControl, EachControlStartsFromTheDefaultPageSetup) {
  for (bool display : {true, false}) {
    SCOPED_TRACE(display);
    pageSetup.autoPackColumns = 1;
    pageSetup.orientation = 1;
    pageSetup.zoom = 250;
    pageSetup.paperCode = paperCustom;
    pageSetup.margins = {2, 2, 2, 2, 1, 1};
    pageSetup.customWidth = 10;
    TCBETAB tab(nullptr, display);
    const PageSetup defaults;
    EXPECT_EQ(pageSetup.autoPackColumns, 0);
    EXPECT_EQ(pageSetup.orientation, defaults.orientation);
    EXPECT_EQ(pageSetup.zoom, defaults.zoom);
    EXPECT_EQ(pageSetup.paperCode, defaults.paperCode);
    EXPECT_EQ(pageSetup.margins, defaults.margins);
    EXPECT_EQ(pageSetup.customWidth, defaults.customWidth);
  }
}

}  // namespace
