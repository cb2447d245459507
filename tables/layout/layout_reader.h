#pragma once
// The layout file reader: loads one table-layout file into a layout model,
// either whole (plain load) or, for a data-entry face, as its head and first
// data row while collecting the other rows' stub texts and the data cells'
// fixed texts (merged load). A file that cannot be read, has another format
// or is damaged leaves an empty layout and a message; the page set-up is
// taken from a file only when the whole layout loaded.
#include "tables/layout/layout_codec.h"
#include "tables/layout/layout_model.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct repItem;

// What the reader needs of the current table definition and the modes.
struct LayoutLoadContext {
  std::int32_t columns = 0;  // data columns of the table
  std::int32_t rows = 0;     // data rows of the table
  char baseKind = '0';       // '1' base table with one row, '2' same rows as the table
  bool baseTableMode = false;
  bool analysisMode = false;
  bool resultViewMode = false;
};

// Font height and face code of the stub cell of each data row, remade by
// every merged load.
extern std::vector<std::int32_t> rowFontHeights;
extern std::vector<std::int32_t> rowFontFaces;

class diskTable {
 public:
  explicit diskTable(std::string path);

  // Reads the whole file; false after the system's error text when it cannot
  // be opened or read.
  bool readFile();
  // Plain and merged load into the model, which must be empty. True when the
  // layout loaded; otherwise the model is left empty after a message.
  bool load(TCBETABModel& model, const LayoutLoadContext& context);
  bool loadMerged(TCBETABModel& model, const LayoutLoadContext& context);

  // The writing side (layout_writer.cpp): writes the model as the whole
  // new file at the path, replacing an existing one only once the new one is
  // complete. False with `error` when the layout was refused or the file
  // could not be written; the earlier file is then as it was.
  bool WriteLayout(TCBETABModel& model, const std::vector<repItem>& items, QString& error);

  // Pool slot of file cell number n (1-based); -1 for a cell not built and
  // for numbers outside the file.
  std::int32_t cellIndex(std::int32_t n) const;
  const tableHead& head() const { return head_; }

 private:
  enum class Outcome { ok, refused };
  bool run(TCBETABModel& model, const LayoutLoadContext& context, bool merged);
  Outcome readHead(const LayoutLoadContext& context);
  Outcome readLines(TCBETABModel& model);
  Outcome allocCells(TCBETABModel& model);
  Outcome readCells(TCBETABModel& model);
  Outcome linkLines(TCBETABModel& model);
  Outcome readAttributes(TCBETABModel& model);
  Outcome readCellTexts(TCBETABModel& model, const LayoutLoadContext& context);
  Outcome readTextBoxes(TCBETABModel& model);
  Outcome readSupplementaryItems(TCBETABModel& model);
  void storePageSetup() const;

  TDOSRead codec_;
  std::vector<std::uint8_t> image_;
  // The line, cell and attribute records, read (and checked against the
  // file) before anything is built.
  std::vector<hengStruct> lines_;
  std::vector<baseStruct> cells_;
  std::vector<Ver100_expandStruct> attrs_;
  tableHead head_;
  float customWidth_ = 0, customHeight_ = 0;
  std::vector<std::int32_t> cellSlots_;
  std::string path_;
  std::int32_t merged_ = 0;
  std::int32_t marker_ = 0;
  bool messageShown_ = false;
};

// Empties the model and loads the file into it (merged when `merged`).
// Returns true when the layout loaded.
bool loadLayoutFile(const std::string& path, TCBETABModel& model, const LayoutLoadContext& context,
                    bool merged);
// The same into the current layout CurCBETAB, merged while InputWindowOpen
// is set; false when there is no current layout.
bool loadLayoutFile(const std::string& path, const LayoutLoadContext& context);
