#pragma once
// The statistics of a result table: sum, mean, standard deviation, maximum
// and minimum of every column item over the data rows, and the matrix of
// correlation coefficients between the items. The result is the data file
// of the current kernel; the item names come from the current table
// definition.
#include "analysis/stats/item_statistics.h"
#include "platform/dbf/dbf.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QWidget;
class TCBGrid;

namespace quelvora {

// TStatViewForm "统计量浏览". The statistics are written to <work>/TEMP/TJL.DBF
// when the form opens; the correlation matrix to <work>/TEMP/XGXSH.DBF the
// first time it is asked for.
class TStatViewForm : public QDialog {
  Q_OBJECT

 public:
  // registry: the analysis-table registry on the table shown (its HAVETOTAL
  // tells whether the first record is a total row), or null outside the
  // analysis tables, where the first record counts as one unless the view
  // chose the data rows itself (useRecords).
  TStatViewForm(QWidget* owner, Data4* registry);
  ~TStatViewForm() override;

  // Makes TJL.DBF, computes it and shows it. 1 when shown; 0 when there is
  // no result to read or the file cannot be made (after a message).
  int BuildStatistics();
  void ComputeStatistics();
  // Toggles between the statistics and the correlation matrix, building the
  // matrix the first time.
  void BuildCorrelation();
  DataRows CountDataRows() const;
  // The data rows are these records of the result (numbers from 1) instead
  // of those CountDataRows finds; set before BuildStatistics.
  void useRecords(std::vector<long> records) { records_ = std::move(records); }

  QWidget* Panel1 = nullptr;
  QPushButton* XGXSH = nullptr;
  QPushButton* LMDButton2 = nullptr;
  TCBGrid* statGrid = nullptr;
  TCBGrid* corrGrid = nullptr;

  bool correlationShown() const { return corrShown_; }
  bool hasTotalRow() const { return haveTotal_; }
  // The values computed, before they are rounded into the fields.
  const std::vector<ItemStatistics>& statistics() const { return stats_; }
  const std::vector<double>& correlation() const { return matrix_; }

 private:
  void XGXSHClick() { BuildCorrelation(); }
  void LMDButton2Click() { close(); }
  // The item names (GB2312) of the current table definition.
  void loadItemNames();
  TCBGrid* makeGrid(Data4* file);
  // Widens the form to show the grid's columns.
  void fitWidth(TCBGrid* grid);
  // Tells the operator which values did not fit their fields.
  void reportTooWide();

  Code4 code4_;
  Data4* registry_ = nullptr;
  Data4* result_ = nullptr;
  Data4* tjl_ = nullptr;
  Data4* xgxsh_ = nullptr;
  bool corrShown_ = false;
  bool haveTotal_ = true;
  std::vector<std::string> names_;
  ItemValues values_;  // the data rows as read for the statistics, kept for the matrix
  std::vector<ItemStatistics> stats_;
  std::vector<double> matrix_;
  std::optional<std::vector<long>> records_;  // the data rows chosen by the view, when it chose them
  std::vector<std::string> tooWide_;  // "name: quantity" of the values that did not fit
};

// Shows the statistics of the current kernel's result table. `registry` is
// the analysis-table registry positioned on the table shown (its HAVETOTAL
// says whether the first record is a total row).
void ShowStatViewForm(Data4* registry);
// Shows the statistics over the given records of the current kernel's data
// file: a transcription view says which rows it shows as data.
void ShowStatViewForm(const std::vector<long>& dataRecords);

}  // namespace quelvora
