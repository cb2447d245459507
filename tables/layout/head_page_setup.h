#pragma once
// The print block of a layout file's head and the page set-up it carries:
// the reader takes the set-up from the head, the writer puts it there.
#include "tables/layout/layout_records.h"
#include "tables/print/page_setup.h"

inline void putPageSetup(tableHead& head, const PageSetup& page) {
  head.orientation = page.orientation;
  head.zoom = page.zoom;
  head.paperCode = page.paperCode;
  head.margins = page.margins;
  head.centring = page.centring;
  head.spare1 = page.spare1;
  head.spare2 = page.spare2;
}

// The custom paper size is held apart from the head (the codec reads and
// writes it beside it).
inline void takePageSetup(PageSetup& page, const tableHead& head, float customWidth, float customHeight) {
  page.orientation = head.orientation;
  page.zoom = head.zoom;
  page.paperCode = head.paperCode;
  page.margins = head.margins;
  page.centring = head.centring;
  page.spare1 = head.spare1;
  page.spare2 = head.spare2;
  page.customWidth = customWidth;
  page.customHeight = customHeight;
}
