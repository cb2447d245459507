/*
 * Shows per-item statistics of the current kernel's result in one grid and, on demand, the items'
 * correlation matrix in a second grid. Each grid is backed by a scratch table in the work TEMP
 * directory, opened through the form's own Code4. BuildStatistics creates TJL.DBF with one record
 * per item name, and ComputeStatistics reads the data rows into values_ and fills the table.
 * BuildCorrelation reuses values_ for the matrix and then frees it. Values that cannot be stored
 * are gathered in tooWide_ and reported after each grid is built.
 */
#include "analysis/stats/stat_view_form.h"

#include "analysis/environment/remote_env.h"
#include "analysis/fxdef/form_parts.h"
#include "analysis/stats/item_names.h"
#include "data/grid/cb_grid.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace quelvora {

namespace {

const char* const kStatCaptions[] = {"总和", "平均值", "标准差", "最大值", "最小值"};
constexpr std::size_t kNameWidth = 40;

// Opens a new scratch table <work>/TEMP/<name>; null when it cannot be made.
Data4* createScratch(Code4& settings, const char* name, const Field4info& fields) {
  const std::string work = getWorkDir();
  if (work.empty()) return nullptr;
  const std::string path = os::resolveCase(makeWorkPath("TEMP") + "/" + name);
  Data4* data = d4create(settings, path.c_str(), fields);
  if (!data || settings.errorCode < 0) {
    error4set(&settings, 0);
    d4close(data);
    return nullptr;
  }
  return data;
}

// One record per item with field 1 := the item's name.
void appendNames(Data4* data, const std::vector<std::string>& names) {
  // Record n ends up holding item n's name, cut to the 40-character name field.
  d4bulkAppend(data, 1);
  for (const std::string& n : names) {
    d4appendStart(data, 0);
    d4blank(data);
    d4fieldJ(data, 1)->assign(text::cut(n, kNameWidth));
    d4append(data);
  }
  d4bulkAppend(data, 0);
}

QString gbText(const std::string& s) { return text::decode(s); }

}  // namespace

TStatViewForm::TStatViewForm(QWidget* owner, Data4* registry)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), registry_(registry) {
  setWindowTitle(QStringLiteral("统计量浏览"));
  setObjectName("TStatViewForm");
  Panel1 = gridPanel("Panel1", this);
  XGXSH = namedButton("&G.相关系数", "XGXSH", this);
  LMDButton2 = namedButton("&O.关闭", "LMDButton2", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(XGXSH);
  buttons->addWidget(LMDButton2);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Panel1, 1);
  main->addLayout(buttons);
  setFixedSize(640, 400);
  connect(XGXSH, &QPushButton::clicked, this, &TStatViewForm::XGXSHClick);
  connect(LMDButton2, &QPushButton::clicked, this, &TStatViewForm::LMDButton2Click);
  code4_.autoOpen = 0;
  code4_.safety = 0;
  code4_.errOpen = 0;
  code4_.errOff = 1;  // a value too wide for its field is reported here, once
  // The first record is a total row when the registry says so; outside the
  // analysis tables it always is.
  if (AnalysisMode && registry_) {
    // A missing HAVETOTAL field, or one not beginning with '1', means no total row.
    const int j = d4fieldNumber(registry_, "HAVETOTAL");
    const std::string flag = j > 0 ? d4fieldJ(registry_, j)->str() : std::string();
    haveTotal_ = !flag.empty() && flag[0] == '1';
  }
  // Without a current kernel result_ stays null and BuildStatistics refuses with a message.
  result_ = curKnl ? curKnl->dataFile : nullptr;
}

TStatViewForm::~TStatViewForm() {
  // The grids go before code4close closes the scratch files they show.
  delete statGrid;
  delete corrGrid;
  statGrid = corrGrid = nullptr;
  code4close(&code4_);
}

DataRows TStatViewForm::CountDataRows() const { return quelvora::CountDataRows(result_, haveTotal_); }

void TStatViewForm::loadItemNames() { names_ = resultItemNames(true); }

void TStatViewForm::fitWidth(TCBGrid* grid) {
  // Wide enough for every column when the screen allows.
  int width = 0;
  // Each column counts its width plus one pixel, then both margins, a scrollbar and 8 pixels are
  // added; the result is capped at the available screen width less 40 and never narrows the form.
  for (int c = 0; c < grid->ColCount(); ++c) width += grid->GetColWidths(c) + 1;
  width += 2 * layout()->contentsMargins().left() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
  const QScreen* screen = this->screen();
  const int most = screen ? screen->availableGeometry().width() - 40 : width;
  setFixedSize(std::max(this->width(), std::min(width, most)), height());
}

TCBGrid* TStatViewForm::makeGrid(Data4* file) {
  auto* grid = new TCBGrid(Panel1);
  Panel1->layout()->addWidget(grid);
  grid->SetDataFile(file);
  grid->SetOptions(grid->Options() & ~(goEditing | goAlwaysShowEditor));
  return grid;
}

int TStatViewForm::BuildStatistics() {
  if (!result_) {
    ui::errorBeep();
    showInfo(QStringLiteral("没有可统计的结果数据!"));
    return 0;
  }
  loadItemNames();
  Field4info fields;
  // Field 1 is the name; fields 2 to 6 (A1..A5) hold the five statistics in kStatCaptions order as
  // N 16.2.
  fields.add(text::gbLiteral("统计量").c_str(), 'C', static_cast<int>(kNameWidth), 0);
  for (int i = 1; i <= 5; ++i) fields.add(("A" + std::to_string(i)).c_str(), 'N', 16, 2);
  tjl_ = createScratch(code4_, "TJL.DBF", fields);
  if (!tjl_) {
    ui::errorBeep();
    showInfo(QStringLiteral("不能建立统计量表TJL.DBF!"));
    return 0;
  }
  appendNames(tjl_, names_);
  ComputeStatistics();
  statGrid = makeGrid(tjl_);
  statGrid->setObjectName("statGrid");
  for (int i = 0; i < 5; ++i) statGrid->setHz(i + 2, text::gbLiteral(kStatCaptions[i]));
  statGrid->ComputeLocate();
  statGrid->top();
  fitWidth(statGrid);
  reportTooWide();
  return 1;
}

void TStatViewForm::ComputeStatistics() {
  if (!tjl_ || !result_) return;
  const int items = static_cast<int>(names_.size());
  // Only as many items are read as there are names; records chosen by the view take precedence
  // over the counted data rows.
  values_ = records_ ? readItemValues(result_, *records_, items) : readItemValues(result_, CountDataRows(), items);
  stats_ = computeItemStatistics(values_);
  long rec = 1;
  for (const ItemStatistics& s : stats_) {
    // Record n belongs to item n, as appendNames wrote them; a record that cannot be reached ends
    // the loop.
    if (d4go(tjl_, rec++) != 0) break;
    const std::array<double, 5> values = {s.sum, s.mean, s.deviation, s.maximum, s.minimum};
    for (int i = 0; i < 5; ++i) {
      // A value too wide for N 16.2 leaves its cell blank and is named to the operator.
      const double v = values[static_cast<std::size_t>(i)];
      if (!std::isfinite(v) || d4fieldJ(tjl_, i + 2)->assignDouble(v) != 0) {
        // The field error is cleared so it does not carry into the next assignment.
        error4set(&code4_, 0);
        tooWide_.push_back(text::trim(d4fieldJ(tjl_, 1)->str()) + ": " + text::gbLiteral(kStatCaptions[i]));
      }
    }
  }
  d4flush(tjl_);
}

void TStatViewForm::BuildCorrelation() {
  if (corrShown_) {
    if (corrGrid) corrGrid->hide();
    if (statGrid) statGrid->show();
    XGXSH->setText(QStringLiteral("&G.相关系数"));
    corrShown_ = false;
    return;
  }
  if (!corrGrid) {
    const std::size_t k = names_.size();
    Field4info fields;
    fields.add(text::gbLiteral("相关系数").c_str(), 'C', static_cast<int>(kNameWidth), 0);
    // N 8.5 holds exactly a sign, one digit, the point and five decimals, e.g. -1.00000.
    for (std::size_t i = 1; i <= k; ++i) fields.add(("A" + std::to_string(i)).c_str(), 'N', 8, 5);
    xgxsh_ = createScratch(code4_, "XGXSH.DBF", fields);
    // When XGXSH.DBF cannot be made, corrGrid stays null and values_ is kept, so the next click
    // tries again.
    if (!xgxsh_) {
      ui::errorBeep();
      showInfo(QStringLiteral("不能建立相关系数表XGXSH.DBF!"));
      return;
    }
    appendNames(xgxsh_, names_);
    matrix_ = computeCorrelation(values_);
    // The matrix is built at most once, since later clicks find corrGrid set, so the row values
    // are no longer needed.
    values_ = ItemValues{};
    if (!matrix_.empty()) {
      for (std::size_t j = 0; j < k; ++j) {
        if (d4go(xgxsh_, static_cast<long>(j) + 1) != 0) break;
        for (std::size_t c = 0; c < k; ++c) {
          const double v = matrix_[j * k + c];
          // A NaN or infinite coefficient, or one the field rejects, stays blank and is named as
          // "row / column".
          if (!std::isfinite(v) || d4fieldJ(xgxsh_, static_cast<int>(c) + 2)->assignDouble(v) != 0) {
            error4set(&code4_, 0);
            tooWide_.push_back(names_[j] + " / " + names_[c]);
          }
        }
      }
    }
    d4flush(xgxsh_);
    corrGrid = makeGrid(xgxsh_);
    corrGrid->setObjectName("corrGrid");
    for (std::size_t i = 0; i < k; ++i) corrGrid->setHz(static_cast<int>(i) + 2, text::cut(names_[i], 30));
    corrGrid->ComputeLocate();
    corrGrid->top();
    fitWidth(corrGrid);
    reportTooWide();
  }
  if (statGrid) statGrid->hide();
  corrGrid->show();
  XGXSH->setText(QStringLiteral("&G.统 计 量"));
  corrShown_ = true;
}

void TStatViewForm::reportTooWide() {
  if (tooWide_.empty()) return;
  QStringList list;
  // At most 12 entries are listed, plus an ellipsis line when there are more; the list is emptied
  // so each value is reported once.
  constexpr std::size_t kShown = 12;
  for (std::size_t i = 0; i < tooWide_.size() && i < kShown; ++i) list << gbText(tooWide_[i]);
  if (tooWide_.size() > kShown) list << QStringLiteral("……");
  tooWide_.clear();
  ui::errorBeep();
  showInfo(QStringLiteral("下列数值超出了字段宽度,显示为空白:\n") + list.join(QStringLiteral("\n")));
}

void ShowStatViewForm(Data4* registry) {
  TStatViewForm form(QApplication::activeWindow(), registry);
  // The dialog opens only when TJL.DBF was built; otherwise its message was already given.
  if (form.BuildStatistics() == 1) form.exec();
}

void ShowStatViewForm(const std::vector<long>& dataRecords) {
  TStatViewForm form(QApplication::activeWindow(), nullptr);
  // Must precede BuildStatistics, which reads the records through ComputeStatistics.
  form.useRecords(dataRecords);
  if (form.BuildStatistics() == 1) form.exec();
}

}  // namespace quelvora
