/*
 * Works out the box-drawing junction at each cell corner for the text export. GetFrameStyle first
 * stores in every cell four bits recording which of its sides are heavy. FrameCorners then indexes
 * each cell's four corner points once, keeping the first cell in layout order at each point. The
 * corner methods build a corner code from the cell's own sides, its chain neighbours and the arm
 * found above or below, and codeGlyph turns that code into a glyph. GetFrameStyle must run before
 * FrameCorners is built, because both the index and the corner methods read frameStyle.
 */
#include "tables/export/frame_corners.h"

#include "tables/export/box_glyphs.h"

namespace {

bool heavyType(std::uint8_t type) { return type == borderThick || type == borderDoubleThin || type == borderThinThick; }

// These are frameStyle's side bits, separate from the arm bits of the corner code.
constexpr std::uint8_t styleTop = 8, styleBottom = 4, styleLeft = 2, styleRight = 1;

// Each visit gets the slot of every cell in layout order: lines from the
// first, cells along each line's top chain.
template <class Fn>
void eachCell(const TCBETABModel& model, Fn fn) {
  // The guard stops the walk after lineCount lines, however the next links run.
  int guard = model.lineCount();
  for (const hx* l = model.firstLine; l && guard-- > 0; l = l->next) model.walkTopChain(l->firstBelow, fn);
}

}  // namespace

void GetFrameStyle(TCBETABModel& model) {
  eachCell(model, [&](std::int32_t slot) {
    bx c;
    // Cells that cannot be read are skipped. For the rest, frameStyle is rebuilt from zero and
    // saved back.
    if (!model.readVMMCell(slot, c)) return;
    c.frameStyle = 0;
    if (heavyType(c.topType)) c.frameStyle |= styleTop;
    if (heavyType(c.bottomType)) c.frameStyle |= styleBottom;
    if (heavyType(c.leftType)) c.frameStyle |= styleLeft;
    if (heavyType(c.rightType)) c.frameStyle |= styleRight;
    model.saveVMMCell(slot, c);
  });
}

FrameCorners::FrameCorners(const TCBETABModel& model) : model_(model) {
  int order = 0;
  eachCell(model, [&](std::int32_t slot) {
    const bx* c = model.pool().at(slot);
    if (!c) return;
    const bool rightHeavy = (c->frameStyle & styleRight) != 0;
    const bool leftHeavy = (c->frameStyle & styleLeft) != 0;
    // try_emplace keeps the first cell seen at a point. order records that position so arm can
    // compare hits found in different maps.
    rightBottom_.try_emplace({c->right, c->bottom}, Hit{order, rightHeavy});
    leftBottom_.try_emplace({c->left, c->bottom}, Hit{order, leftHeavy});
    rightTop_.try_emplace({c->right, c->top}, Hit{order, rightHeavy});
    leftTop_.try_emplace({c->left, c->top}, Hit{order, leftHeavy});
    ++order;
  });
}

// Upwards searches cells whose bottom edge lies at y, downwards cells whose top edge does. If both
// a right-edge hit of order 5 and a left-edge hit of order 3 exist, the left one wins and its left
// side decides the weight.
int FrameCorners::arm(std::int32_t x, std::int32_t y, bool upwards) const {
  const auto& byRight = upwards ? rightBottom_ : rightTop_;
  const auto& byLeft = upwards ? leftBottom_ : leftTop_;
  const auto r = byRight.find({x, y});
  const auto l = byLeft.find({x, y});
  const Hit* hit = nullptr;
  if (r != byRight.end()) hit = &r->second;
  if (l != byLeft.end() && (!hit || l->second.order < hit->order)) hit = &l->second;
  if (!hit) return 0;
  return hit->heavy ? 2 : 1;
}

bool FrameCorners::topHeavy(std::int32_t slot) const {
  const bx* c = model_.pool().at(slot);
  return c && (c->frameStyle & styleTop) != 0;
}

bool FrameCorners::bottomHeavy(std::int32_t slot) const {
  const bx* c = model_.pool().at(slot);
  return c && (c->frameStyle & styleBottom) != 0;
}

namespace {

// Adds an arm (present, and heavy when asked) to a corner code.
void addArm(int& code, std::uint8_t present, std::uint8_t heavyBit, bool heavy) {
  code |= present;
  if (heavy) code |= heavyBit;
}

// found 0 adds nothing, 1 adds a light arm and 2 adds a heavy arm.
void addSearched(int& code, std::uint8_t present, std::uint8_t heavyBit, int found) {
  if (found) addArm(code, present, heavyBit, found == 2);
}

}  // namespace

// Example: with only the top side heavy, no cell above and no previous cell, the code is
// right|rightHeavy (0x11) plus down for the left side, giving 0x51.
std::string_view FrameCorners::GetLeftUpIndent(const bx& c) const {
  using namespace boxcode;
  int code = 0;
  addSearched(code, up, upHeavy, arm(c.left, c.top, true));
  addArm(code, down, downHeavy, (c.frameStyle & styleLeft) != 0);
  // The left arm exists only when a previous cell shares the top chain, and it takes that cell's
  // top weight.
  if (c.prevTop != noSlot) addArm(code, left, leftHeavy, topHeavy(c.prevTop));
  addArm(code, right, rightHeavy, (c.frameStyle & styleTop) != 0);
  return codeGlyph(code);
}

std::string_view FrameCorners::GetLeftDownIndent(const bx& c) const {
  using namespace boxcode;
  int code = 0;
  addArm(code, up, upHeavy, (c.frameStyle & styleLeft) != 0);
  addSearched(code, down, downHeavy, arm(c.left, c.bottom, false));
  if (c.prevBottom != noSlot) addArm(code, left, leftHeavy, bottomHeavy(c.prevBottom));
  addArm(code, right, rightHeavy, (c.frameStyle & styleBottom) != 0);
  return codeGlyph(code);
}

std::string_view FrameCorners::GetRightUpIndent(const bx& c) const {
  using namespace boxcode;
  int code = 0;
  addSearched(code, up, upHeavy, arm(c.right, c.top, true));
  addArm(code, down, downHeavy, (c.frameStyle & styleRight) != 0);
  addArm(code, left, leftHeavy, (c.frameStyle & styleTop) != 0);
  // The right arm appears only when a next cell exists, but its weight is this cell's own top, not
  // the neighbour's.
  if (c.nextTop != noSlot) addArm(code, right, rightHeavy, (c.frameStyle & styleTop) != 0);
  return codeGlyph(code);
}

std::string_view FrameCorners::GetRightDownIndent(const bx& c) const {
  using namespace boxcode;
  int code = 0;
  addArm(code, up, upHeavy, (c.frameStyle & styleRight) != 0);
  addSearched(code, down, downHeavy, arm(c.right, c.bottom, false));
  addArm(code, left, leftHeavy, (c.frameStyle & styleBottom) != 0);
  // This mirrors the upper-right corner: the right arm follows a next cell on the bottom chain and
  // takes this cell's bottom weight.
  if (c.nextBottom != noSlot) addArm(code, right, rightHeavy, (c.frameStyle & styleBottom) != 0);
  return codeGlyph(code);
}
