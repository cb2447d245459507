#pragma once
// The OLE font object a control hands out for its Font property: an
// IDispatch with the font's name, size (points), bold, italic and character
// set. A control takes the attributes over from one it is given, and the
// object it hands out tells it of every attribute the container changes.
#include "platform/com/dispatch.h"

#include <functional>

namespace com {

enum : DISPID { DISPID_FONT_NAME = 0, DISPID_FONT_SIZE = 2, DISPID_FONT_BOLD = 3, DISPID_FONT_ITALIC = 4,
                DISPID_FONT_CHARSET = 8 };

struct FontAttributes {
  BSTR name;
  std::int32_t size = 9;
  bool bold = false;
  bool italic = false;
  std::int16_t charset = 0;
  friend bool operator==(const FontAttributes&, const FontAttributes&) = default;
};

// A new font object (IFontDisp) with the attributes; onChanged, when given,
// is called with the new attributes after each change put into the object.
ComPtr<IDispatch> createFontDisp(const FontAttributes& attributes,
                                 std::function<void(const FontAttributes&)> onChanged = {});
// Reads the attributes of any font object through IDispatch; false when one
// of them cannot be read.
bool readFontDisp(IDispatch& font, FontAttributes& out);

}  // namespace com
