#pragma once
// The definition of the current report table: the table-list row the operator
// selected (code, name, four kind letters) and the lists read from the
// table's report-definition file "<root><code>/<code>.rep" (or "._ep", the
// upward-report form): columns, rows, the notes and head text, the
// supplementary items and the calculation and check formulas.
//
// Report-definition file (little-endian): 82-byte header, int32 offset[20]
// (relative to byte 286), int32 length[20], int16 id[20], int16 column count,
// int16 row count, then the sections. Section ids: 1 columns (88-byte
// records), 2 rows (195), 3 up note, 4 down note, 5 head text, 6 calculation
// formulas (252), 8 check formulas (252), 9 supplementary items (109).
//
// The counts colCount/rowCount/itemCount/calcCount/checkCount follow the
// file's directory after readCounts and the loaded lists after a read; the
// lists themselves (their size()) always give the records actually present,
// and only they may be indexed.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Data4;

struct repColumn {
  std::string colCode;   // A1, A2 ...; also the column's field name in the data files
  std::string colName;
  std::string code2;
  char colType = 0;      // DBF type letter
  std::uint8_t colWidth = 0;
  std::uint8_t colDec = 0;
  std::string unit;
  std::uint8_t colSpare = 0;
  int number1 = 0;
  int number2 = 0;
  char colLevel = 0;     // level letter of the defining level
  char yearKind = 0;     // "1" mean, "2" last chosen period, else sum (yearly report)
  std::string showUnit;  // unit as shown in the table head
  std::uint8_t showDec = 0;
  std::uint32_t times = 0;  // multiplier 1, 10, 100 ...
};

struct repRow {
  std::string rowText;       // stub text
  std::string rowCondition;  // condition over the unit register
  int rowNumber1 = 0;
  int rowNumber2 = 0;
  char rowLevel = 0;
  std::uint8_t rowSpare = 0;
};

struct repItem {
  std::string itemCaption;
  std::string itemField;  // field name in the supplementary-items file
  std::string itemText2;
  std::uint8_t itemSpare = 0;
  char itemType = 0;
  std::uint8_t itemWidth = 0;
  std::uint8_t itemDec = 0;
  std::string itemUnit;
  char itemLevel = 0;
};

// Sizes of the file's parts.
namespace repfile {
inline constexpr int headerSize = 82;
inline constexpr int dirEntries = 20;
inline constexpr int sectionBase = 286;
inline constexpr int columnSize = 88;
inline constexpr int rowSize = 195;
inline constexpr int itemSize = 109;
inline constexpr int formulaSize = 252;
enum SectionId : int {
  secColumns = 1, secRows = 2, secUpNote = 3, secDownNote = 4, secHeadText = 5,
  secCalc = 6, secCheck = 8, secItems = 9,
};
}  // namespace repfile

class diskTab {
 public:
  explicit diskTab(Data4* list);
  ~diskTab();
  diskTab(const diskTab&) = delete;
  diskTab& operator=(const diskTab&) = delete;

  void releaseAll();
  void setPath(const std::string& path);

  // Reads the table list's current record and the counts of its definition.
  void readTableRow();
  // Sets the row values as readTableRow takes them from the table list
  // (code, name trimmed, first characters of the four kind fields), then
  // reads the counts.
  void setTableRow(const std::string& tableCode, const std::string& tableName, char base,
                   char data, char k5, char level);

  // Each returns 1 when the list was loaded from the file, 0 when the file is
  // missing, damaged or the table code is not a valid one. While useEp is 1
  // every list comes from the upward report's "._ep" file, as the counts do;
  // the operations ending in Ep read it always, readRepColumns and
  // readRepTextItems always the ".rep" file.
  int readColumns();
  // In analysis mode: the columns of the analysis table's COL.DBF.
  int readAnalysisColumns();
  int readColumnsEp();
  int readRows();
  int readTextItems();
  int readCalcFormulas();
  int readCalcFormulasEp();
  int readCheckFormulas();
  int readCheckFormulasEp();
  int readRepColumns();
  int readRepTextItems();

  // Counts only (the ._ep file when useEp is 1); the image is freed again.
  int readCounts();
  int readCountsEp();

  // Loads the layout file "<root><code>/<code>.TAB" (or "._AB") into the
  // current layout control (merged while a data-entry window is open), or
  // through the loader installed with setLayoutLoader. Return 1 when the
  // layout loaded, 0 when the code is not valid or the file could not be
  // loaded (the reader has said why).
  int loadTAB();
  int loadAB();

  int openRep();
  int openEp();
  int findSection(int id) const;
  int parseHeader();
  int unpackColumns();
  int unpackRows();
  int unpackTextItems();
  int unpackCalcFormulas();
  int unpackCheckFormulas();

  // Path of one of the table's own files ("<root><code>/<code><ext>"), found
  // without regard to case when it exists; empty when the code is not a
  // valid table code.
  std::string tableFilePath(const std::string& ext) const;

  std::string root;
  int packedFile = 1;
  std::array<char, repfile::headerSize> header{};
  std::array<std::int32_t, repfile::dirEntries> dirOffset{};
  std::array<std::int32_t, repfile::dirEntries> dirLength{};
  std::array<std::int16_t, repfile::dirEntries> dirId{};
  int dirColCount = 0;
  int dirRowCount = 0;
  std::vector<unsigned char> image;

  std::string code;
  std::string name;
  char baseKind = 0;
  char dataKind = 0;
  char kind5 = 0;
  char defLevel = 0;

  std::vector<repColumn> repColumns;
  int colCount = 0;
  std::vector<repItem> repItems;
  int itemCount = 0;
  std::vector<repRow> repRows;
  int rowCount = 0;
  int useEp = 0;
  std::string headText;
  std::string upNote;
  std::string downNote;
  std::vector<std::string> calcFormulas;
  int calcCount = 0;
  std::vector<std::string> checkFormulas;
  int checkCount = 0;
  std::vector<std::string> rowNames;
  Data4* tableList = nullptr;

 private:
  int open(bool ep);
  // Opens the .rep (or ._ep) file and unpacks one list; 0 when the file
  // could not be opened (the list is then empty) or the list is absent.
  int readWith(bool ep, int (diskTab::*unpack)());
  // The counts from the directory of the .rep (or ._ep) file; the image is
  // freed again.
  int countsOf(bool ep);
  bool loadLayout(const std::string& path) const;
  void zeroCounts();
  void clearDirectory();
  // The bytes of a section found by id; false when absent or empty. A
  // section that lies outside the image marks the file damaged.
  bool section(int id, const unsigned char*& data, std::size_t& length);
  void reportDamaged() const;
  std::string openedPath_;
};

// The current table definition, published by the window that owns it.
extern diskTab* CurDiskTab;

// A function installed here replaces the layout reader for loadTAB and
// loadAB (tests); it gets the file's path and returns true when it loaded.
using LayoutLoader = std::function<bool(const std::string& path)>;
void setLayoutLoader(LayoutLoader loader);
