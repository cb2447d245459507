/*
 * Shows an open table as a read-only grid with single-row selection, where each row stands for a
 * record number kept in recNos_. SetDataFile and setEnum both rebuild the grid through fill. fill
 * reads column captions from the control file with captionsFor, walks every record, and shows each
 * stored text through that column's code table in enums_. Selecting a row moves the table to the
 * record behind it. fill leaves the table on the record it started on.
 */
#include "app/table_list_view.h"

#include "data/file_names.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

#include <QHeaderView>
#include <algorithm>
#include <cctype>

namespace zemb {

namespace {

// Compares byte by byte, ignoring ASCII case, and texts of unequal length never match:
// "tablist.dbf" equals "TABLIST.DBF" but not "TABLIST".
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::toupper(x) == std::toupper(y);
         });
}

// Drops everything up to the last forward or back slash; a path with neither is returned whole.
std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TableListView::TableListView(QWidget* parent) : QTableWidget(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { rowChanged(row); });
}

std::vector<std::string> TableListView::captionsFor(const std::string& controlPath,
                                                    const std::string& fileName) {
  std::vector<std::string> captions;
  // A control file that is missing or cannot be opened gives no captions, so fill falls back to
  // the field names.
  if (!os::fileExists(controlPath)) return captions;
  Code4 settings;
  settings.autoOpen = 0;
  settings.errOpen = 0;
  settings.errOff = 1;
  Data4* control = d4open(settings, controlPath.c_str());
  if (!control || settings.errorCode < 0) return captions;
  Field4 database, explain;
  if (database.init(*control, "DATABASE") == 0 && explain.init(*control, "Explain") == 0) {
    bool started = false;
    // Only the first run of consecutive matching rows is taken: the walk stops at the first
    // non-matching row after a match. The captions therefore follow the control file's row order.
    for (int rc = d4top(control); rc == 0; rc = d4skip(control, 1)) {
      if (sameName(text::trim(database.str()), fileName)) {
        captions.push_back(text::trim(explain.str()));
        started = true;
      } else if (started) {
        break;
      }
    }
  }
  code4close(&settings);
  return captions;
}

void TableListView::SetDataFile(Data4* table) {
  table_ = table;
  // Gives each field one empty code-table slot, which drops any earlier code tables, so setEnum
  // calls must come after SetDataFile.
  enums_.assign(table ? static_cast<std::size_t>(d4numFields(table)) : 0, {});
  fill();
}

void TableListView::setEnum(int column, CodeTable table) {
  // Columns are 1-based; a column out of range is ignored and the grid is not refilled.
  if (column < 1 || column > static_cast<int>(enums_.size())) return;
  enums_[static_cast<std::size_t>(column - 1)] = std::move(table);
  fill();
}

void TableListView::Lock(int) {}

long TableListView::recCount() const { return static_cast<long>(recNos_.size()); }

void TableListView::fill() {
  clear();
  recNos_.clear();
  if (!table_) {
    setRowCount(0);
    setColumnCount(0);
    return;
  }
  const int fields = d4numFields(table_);
  setColumnCount(fields);
  // Captions are matched by the table's bare file name. Caption k heads field k+1, and a caption
  // that is blank or missing uses the field's name instead.
  const auto captions = captionsFor(dataDir() + fileNameTable[fnControl], baseName(d4fileName(table_)));
  QStringList headers;
  for (int j = 1; j <= fields; ++j) {
    const std::size_t k = static_cast<std::size_t>(j - 1);
    headers << text::decode(k < captions.size() && !captions[k].empty() ? captions[k]
                                                                         : std::string(d4fieldJ(table_, j)->name()));
  }
  setHorizontalHeaderLabels(headers);

  // The table list is short: every record is shown, and the table returns
  // to the record it was on.
  const long current = d4recNo(table_);
  int selected = 0;
  for (int rc = d4top(table_); rc == 0; rc = d4skip(table_, 1)) {
    const int row = static_cast<int>(recNos_.size());
    recNos_.push_back(d4recNo(table_));
    // selected stays at row 0 when the starting record is not among those walked.
    if (recNos_.back() == current) selected = row;
    setRowCount(row + 1);
    for (int j = 1; j <= fields; ++j) {
      std::string value = text::trim(d4fieldJ(table_, j)->str());
      // Values are compared after trimming, and the first matching stored text wins.
      for (const auto& [stored, shown] : enums_[static_cast<std::size_t>(j - 1)])
        if (stored == value) {
          value = shown;
          break;
        }
      setItem(row, j - 1, new QTableWidgetItem(text::decode(value)));
    }
  }
  resizeColumnsToContents();
  if (!recNos_.empty()) {
    setCurrentCell(selected, 0);
    // The walk leaves the table past its last record, so this puts it back on the selected one.
    d4go(table_, recNos_[static_cast<std::size_t>(selected)]);
  }
}

void TableListView::rowChanged(int row) {
  // A row outside recNos_, such as -1 when the selection clears, leaves the table where it is.
  if (table_ && row >= 0 && row < static_cast<int>(recNos_.size()))
    d4go(table_, recNos_[static_cast<std::size_t>(row)]);
}

}  // namespace zemb
