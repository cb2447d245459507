#pragma once
// The records of a report table's printed layout: the cell `bx` (pool cells,
// free text boxes and supplementary-item boxes) and the horizontal line
// segment `hx`. Cells are named by pool slot numbers (-1 none) and copied in
// and out of the pool, never referenced in place. Texts are GB2312 bytes.
#include <cstdint>
#include <memory>
#include <string>

struct TQZ_EDITINFO;  // a box's own text layout (in-cell editor)
class QFont;
class TCBGrid;        // the record grid embedded in the data-area cell

// Rectangle and point in table coordinates (pixels at 100 %). right and
// bottom are the far edges themselves, not the last pixel inside.
struct LayoutRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const LayoutRect&) const = default;
};
struct LayoutPoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const LayoutPoint&) const = default;
};

// Border types of a cell edge. The first five are those the border dialog
// offers; the last two are used only while drawing.
enum BorderType : std::uint8_t {
  borderThick = 0,       // 粗线
  borderThin = 1,        // 细线, the default of a new cell
  borderDoubleThin = 2,  // 双细线
  borderThinThick = 3,   // 文武线
  borderNone = 4,        // 空线
  borderErase = 8,
  borderDragFeedback = 10,
};

// Alignment flags of cell texts.
enum AlignFlag : std::int32_t {
  alignLeft = 1,
  alignCentre = 2,
  alignVCentre = 4,
  alignSpread = 8,
  alignRight = 0x10,
  alignBottom = 0x20,
};

inline constexpr std::int32_t noSlot = -1;
// Longest face name a cell holds (the name field is 20 bytes with its NUL).
inline constexpr std::size_t fontNameCapacity = 19;

struct hx;

struct bx {
  std::int32_t nextTop = noSlot;     // next cell to the right hanging from the same top line
  std::int32_t prevTop = noSlot;
  std::int32_t nextBottom = noSlot;  // next cell to the right standing on the same bottom line
  std::int32_t prevBottom = noSlot;
  hx* topLine = nullptr;
  hx* bottomLine = nullptr;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::uint8_t topType = borderThin, bottomType = borderThin, leftType = borderThin,
               rightType = borderThin;
  std::uint8_t selected = 0;
  std::shared_ptr<TQZ_EDITINFO> editInfo;  // boxes only
  std::shared_ptr<QFont> font;             // boxes only
  TCBGrid* grid = nullptr;                 // data-area cell only; not owned
  std::int32_t active = 0;                 // boxes: 1 while edited
  std::string text;                        // lines separated by CR LF; empty = none
  std::int32_t cellNo = 0;
  std::uint8_t frameStyle = 0;  // 8 top, 4 bottom, 2 left, 1 right drawn heavy
  std::int32_t fontSize = 16;
  std::int32_t fontHeight = 16;
  std::int32_t faceCode = 0;  // 0 宋体, 1 仿宋, 2 黑体, 3 楷体
  std::int32_t align = alignCentre | alignVCentre;
  std::int32_t attr1 = 0, attr2 = 0, attr3 = 0, attr4 = 0, attr5 = 0, attr6 = 0;
  std::string fontName = "Fixedsys";
  std::int32_t fontStyle = 1;  // 1, plus 2 italic, plus 4 underline
  std::string itemName;        // item boxes
  std::string itemUnit;
  std::string itemField;

  LayoutRect rect() const { return {left, top, right, bottom}; }
};

struct hx {
  hx* next = nullptr;             // the next line downwards
  std::int32_t firstAbove = noSlot;  // leftmost cell standing on this line
  std::int32_t firstBelow = noSlot;  // leftmost cell hanging from this line
  std::int32_t left = 0;
  std::int32_t y = 0;
  std::int32_t right = 0;
};
