#pragma once
// In-memory records of the table-layout file (.TAB, ._AB). The file itself
// is little-endian and packed; these records are converted field by field by
// the codec (layout_codec.h) and never laid over the file's bytes.
#include <array>
#include <cstdint>
#include <string>

// Sizes of the file's records.
inline constexpr int layoutHeadSize = 461;
inline constexpr int layoutLineSize = 12;
inline constexpr int layoutCellSize = 18;
inline constexpr int layoutAttributeSize = 95;
inline constexpr int layoutTextBoxSize = 32;
inline constexpr int layoutDataHeadSize = 8;
inline constexpr int layoutItemSize = 103;
inline constexpr std::int32_t layoutFormatWord = 809;
// Head text of the files this program writes; its first six bytes mark them.
inline constexpr const char* layoutHeadText = "VIRELO SOFT for Windows 95/98/NT";
inline constexpr const char* layoutMarker = "VIRELO";
// Kinds of the 8-byte head before cell texts and supplementary items.
inline constexpr std::int16_t dataKindCellText = 1;
inline constexpr std::int16_t dataKindItem = 9;

struct tableHead {
  std::string headText = layoutHeadText;  // at most 65 bytes
  std::int32_t formatWord = layoutFormatWord;
  std::int32_t fileLength = 0;
  std::int32_t cellCount = 0;
  std::int32_t lineCount = 0;
  std::int32_t textBoxCount = 0;
  std::int32_t lineAddr = 0;
  std::int32_t cellAddr = 0;
  std::int32_t attrAddr = 0;
  std::int32_t textAddr = 0;  // 0: no cell texts
  std::int32_t textBoxAddr = 0;
  std::int32_t itemCount = 0;
  std::int32_t itemAddr = 0;
  // The print block.
  std::int32_t orientation = 0;
  double zoom = 100.0;
  std::int32_t paperCode = 39;
  std::array<float, 6> margins{1.0f, 1.0f, 0.75f, 0.75f, 0.5f, 0.5f};
  std::int32_t centring = 2;
  std::int32_t spare1 = 0;
  std::int32_t spare2 = 0;
};

// Line record: the six int16 of the file in the same order.
struct hengStruct {
  std::int16_t left = 0;
  std::int16_t right = 0;
  std::int16_t y = 0;
  std::int16_t reserved = 0;
  std::int16_t firstBelow = 0;  // cell number, 0 none
  std::int16_t firstAbove = 0;
};

// Cell record: number, rectangle (unsigned in the file) and the four
// neighbour numbers (0 none).
struct baseStruct {
  std::int16_t cellNo = 0;
  std::uint16_t left = 0, top = 0, right = 0, bottom = 0;
  std::int16_t nextBottom = 0;
  std::int16_t prevBottom = 0;
  std::int16_t nextTop = 0;
  std::int16_t prevTop = 0;
};

// Cell-attribute record.
struct Ver100_expandStruct {
  std::int16_t cellNo = 0;
  std::int16_t fontSize = 16;
  std::int16_t fontHeight = 16;
  std::int16_t faceCode = 0;
  std::int16_t alignCode = 1;
  std::int16_t valueA = 1, valueB = 15, valueC = 0, valueD = 0;
  std::int16_t topType = 1, bottomType = 1, leftType = 1, rightType = 1;
  std::int16_t reserved22 = 0;
  std::int16_t valueE = 0, valueF = 0;
  std::int16_t reserved91 = 0, reserved93 = 0;
  std::string faceName;
};

// Free text box record; its text is held apart.
struct editBox {
  std::uint16_t left = 0, top = 0, right = 0, bottom = 0;
  std::int16_t bottomType = 4, topType = 4, leftType = 4, rightType = 4;
  std::int16_t alignCode = 1;
  std::int16_t one = 1;
  std::int16_t faceCode = 0;
  std::int16_t reserved = 0;
  std::int16_t fontHeight = 16;
  std::int16_t textLength = 0;
  std::int32_t textOffset = 0;
  std::string faceName;
};

// Head of a cell text or a supplementary item.
struct dataHead {
  std::int16_t cellNo = 0;
  std::int16_t kind = 0;
  std::int16_t flag = 0;
  std::int16_t length = 0;
};

// Supplementary item: code, field, caption, unit and the positions of the
// item's box on the page.
struct others {
  std::string code;  // at most 10 characters
  std::int16_t typeLetter = 0;
  std::int16_t width = 0;
  std::int16_t decimals = 0;
  std::int16_t reserved16 = 0;
  std::string name;  // at most 31 bytes
  std::string unit;  // at most 31 bytes
  std::int16_t reserved89 = 0, reserved90 = 0;
  std::int16_t nameX = 0, nameY = 0;      // the box's left-top corner
  std::int16_t nameEndX = 0, nameEndY = 0;
  std::int16_t unitX = 0, unitY = 0;
  bool operator==(const others&) const = default;
};
