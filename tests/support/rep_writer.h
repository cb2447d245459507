#pragma once
// Writes report-definition files (.rep and ._ep) for tests and the demo
// installation: header, directory and the sections (columns, rows, up note,
// down note, head text, calculation and check formulas, supplementary items).
// Texts are GB2312 bytes. The program itself never writes these files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct RepColumnDef {
  std::string code;  // A1, A2 ...
  std::string name;
  std::string code2;
  char type = 'N';
  std::uint8_t width = 12;
  std::uint8_t dec = 2;
  std::string unit;
  std::uint8_t spare = 0;
  std::uint16_t number1 = 0;
  std::uint16_t number2 = 0;
  char level = 'A';
  char yearKind = '0';
  std::string showUnit;
  std::uint8_t showDec = 2;
  std::uint32_t times = 1;
};

struct RepRowDef {
  std::string text;
  std::string condition;
  std::uint16_t number1 = 0;
  std::uint16_t number2 = 0;
  char level = 'A';
  std::uint8_t spare = 0;
};

struct RepItemDef {
  std::string caption;
  std::string field;
  std::string text2;
  std::uint8_t spare = 0;
  char type = 'C';
  std::uint8_t width = 10;
  std::uint8_t dec = 0;
  std::string unit;
  char level = 'A';
};

struct RepDefinition {
  std::vector<RepColumnDef> columns;
  std::vector<RepRowDef> rows;
  std::string upNote, downNote, headText;
  std::vector<std::string> calcFormulas;
  std::vector<std::string> checkFormulas;
  std::vector<RepItemDef> items;
  // Counts written into the directory; by default the numbers of records.
  std::optional<std::int16_t> columnCount, rowCount;
  // Directory order of the section ids (present sections only); by default
  // 1, 2, 3, 4, 5, 6, 8, 9. An empty list or text gives no section at all.
  std::vector<int> order;
};

// Positions of the directory fields, for tests that damage a file.
inline constexpr int repOffsetPos(int entry) { return 82 + 4 * entry; }
inline constexpr int repLengthPos(int entry) { return 162 + 4 * entry; }
inline constexpr int repIdPos(int entry) { return 242 + 2 * entry; }

// The file's bytes.
std::string buildRepImage(const RepDefinition& def);
// Writes the bytes to path (directories must exist); false on failure.
bool writeBytes(const std::string& path, const std::string& bytes);
bool writeRepFile(const std::string& path, const RepDefinition& def);

// Little-endian patching of an image.
void putLe16(std::string& image, std::size_t pos, std::int16_t v);
void putLe32(std::string& image, std::size_t pos, std::int32_t v);

}  // namespace testsupport
