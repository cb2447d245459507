#pragma once
// The two direct-report hubs: "基层直报数据处理" over the base stores SDC/SDC1
// and "综合直报数据处理" over the comprehensive stores MDC/MDC1. Each shows the
// year's table list (the main window's open table list, so the hub's
// current row is the current table of every operation) and starts, for the
// chosen table and the period asked, filling, browsing, correcting,
// aggregating, emptying, receiving and packing the stores.
#include "app/totals/base_total.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QPushButton;
class TCBGrid;

namespace zemb {

class TDirectHub : public QDialog {
  Q_OBJECT

 public:
  // Builds the grid over the table list of the main window's grid, on the
  // main window's current table; always 1.
  int prepare();

  QGroupBox* groupBox = nullptr;  // "请选择报表"
  QWidget* Panel = nullptr;
  TCBGrid* grid = nullptr;
  QPushButton* getBaseData = nullptr;
  QPushButton* viewSDC = nullptr;
  QPushButton* clearSDC = nullptr;
  QPushButton* getBase = nullptr;
  QPushButton* reportBase = nullptr;
  QPushButton* CloseButton = nullptr;

 protected:
  TDirectHub(TCBGrid* tableGrid, QWidget* owner);
  // A button of the group box's column (inGroup) or of the bottom row; the
  // table list follows the hub's current row before run.
  QPushButton* addButton(const char* caption, bool inGroup, std::function<void()> run);
  void layOut();

  TCBGrid* tableGrid_;
  QWidget* column_ = nullptr;
  QWidget* bottom_ = nullptr;
};

class TSDCForm : public TDirectHub {
  Q_OBJECT

 public:
  TSDCForm(TCBGrid* tableGrid, TotalFilters& filters, QWidget* owner = nullptr);

  QPushButton* changeCORP = nullptr;
  QPushButton* baseTotal = nullptr;
  QPushButton* TurnToBaseButton = nullptr;
};

class TMSDCForm : public TDirectHub {
  Q_OBJECT

 public:
  explicit TMSDCForm(TCBGrid* tableGrid, QWidget* owner = nullptr);
};

// The launchers: the hub over the main window's table-list grid; the table
// list is put back on its record when the hub closes. The base hub's
// aggregation reads and keeps the main window's filters.
void runSDCForm(TCBGrid* tableGrid, TotalFilters& filters);
void runMSDCForm(TCBGrid* tableGrid);

// Emptying the current table's base (comprehensive) store for the period
// asked, after the question. The store keeps its files and loses every
// record; nothing changes when the operator says no or a file cannot be
// written (told).
void clearSDCData();
void clearMDCData();

}  // namespace zemb
