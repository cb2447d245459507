#pragma once
// The table list on the main window: one row per record of an open
// TABLIST.DBF, one column per field, headed by the field captions of
// CONTROL.DBF (the field names where it has none), code columns shown
// through their code tables, nothing editable. Selecting a row makes that
// record the table's current record, so every launcher reads the selected
// table through the current table definition.
//
// It offers the record grid's calls the main window makes (SetDataFile,
// setEnum, Lock, recCount), so the record grid can take its place.
#include <QTableWidget>
#include <string>
#include <utility>
#include <vector>

class Data4;

namespace zemb {

// Pairs of stored text and shown text (GB2312).
using CodeTable = std::vector<std::pair<std::string, std::string>>;

class TableListView : public QTableWidget {
  Q_OBJECT

 public:
  explicit TableListView(QWidget* parent = nullptr);

  // Binds the view to an open table and shows its records; the table's
  // current record becomes the selected row.
  void SetDataFile(Data4* table);
  // Shows the stored texts of a 1-based column through a code table; a text
  // not in the table is shown as it is stored.
  void setEnum(int column, CodeTable table);
  // Makes a 1-based column read-only (every column of this view already is).
  void Lock(int column);
  // Records shown.
  long recCount() const;

  // Column captions: the "Explain" texts of CONTROL.DBF rows whose
  // "DATABASE" names the file (without regard to case), in field order.
  static std::vector<std::string> captionsFor(const std::string& controlPath,
                                              const std::string& fileName);

 private:
  void fill();
  void rowChanged(int row);

  Data4* table_ = nullptr;
  std::vector<CodeTable> enums_;
  std::vector<long> recNos_;
};

}  // namespace zemb
