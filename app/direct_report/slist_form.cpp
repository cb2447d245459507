/*
 * Builds a work list of direct-report units from the period's store, shows it in an editable grid,
 * and writes the edited attributes back. buildList copies the register-shaped fields of each unit
 * block's first store row into TEMP\SLIST.DBF. For each list record it also keeps the block's
 * parent and the record bytes as built. openList shows the list in the grid and connects cell
 * leaving and the code picker to the code lists. After the window closes, writeBack stages a copy
 * of SDC.DBF carrying the list's values, and correctRegister stages the register with the codes
 * changed for the own units, so one commit replaces both files or neither.
 */
#include "app/direct_report/slist_form.h"

#include "app/direct_report/direct_stores.h"
#include "app/direct_report/slist_edit_form.h"
#include "data/classify/ivar_construction.h"
#include "data/dialogs/locate_form.h"
#include "data/grid/cb_grid.h"
#include "data/grid/fit_columns.h"
#include "data/grid/inplace_edit.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/meter.h"
#include "data/system/quiet_open.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"
#include "tables/period_files/period_layouts.h"
#include "tables/period_files/period_paths.h"
#include "tables/period_files/staged_files.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace {

// Names are compared after normalFieldName, so fields pair only when normalized name, type and
// width all agree; a same-named field of another width stays unpaired.
bool sameField(Field4* a, Field4* b) {
  return normalFieldName(a->name()) == normalFieldName(b->name()) && a->type() == b->type() && a->len() == b->len();
}

// For every field of `to`, the first field of `from` with the same name,
// type and width (0 when none).
std::vector<int> pairFields(Data4* to, Data4* from) {
  // Slot 0 is never used so that field numbers, which start at 1, index the vector directly: if
  // the list's field 2 matches the store's field 5, pairs[2] is 5.
  std::vector<int> pairs(static_cast<std::size_t>(d4numFields(to)) + 1, 0);
  for (int j = 1; j <= d4numFields(to); ++j)
    for (int k = 1; k <= d4numFields(from); ++k)
      if (sameField(d4fieldJ(to, j), d4fieldJ(from, k))) {
        pairs[static_cast<std::size_t>(j)] = k;
        // Only the first match counts; a later field of the same shape in `from` is ignored.
        break;
      }
  return pairs;
}

// Walks the store's unit blocks: a block ends after rowsPerUnit rows or
// where the parent or the unit code changes, so a store whose blocks are
// incomplete never pairs a unit with another unit's rows.
class UnitBlocks {
 public:
  // A rowsPerUnit of zero or less becomes 1, so each row is its own block; without an SA01 field
  // code_ is not positive and the key is the first field alone.
  UnitBlocks(Data4* store, int rowsPerUnit)
      : store_(store), rows_(std::max(1, rowsPerUnit)), code_(d4fieldNumber(store, "SA01")) {}
  // Whether the current row starts a unit; call once per row, in order.
  bool startsUnit() {
    const std::string key = d4fieldJ(store_, 1)->str() + (code_ > 0 ? d4fieldJ(store_, code_)->str() : std::string());
    // With rows_ 3 and four rows under one key, rows 1 and 4 start units: seen_ counts 1, 2, 3 and
    // at 3 has reached rows_. A key change restarts the count at once, so a short block ends
    // early.
    const bool starts = seen_ == 0 || seen_ >= rows_ || key != key_;
    seen_ = starts ? 1 : seen_ + 1;
    key_ = key;
    return starts;
  }

 private:
  Data4* store_;
  int rows_;
  int code_;
  // Rows counted in the current block; 0 before the first row, so the first row always starts a
  // unit.
  int seen_ = 0;
  std::string key_;
};

}  // namespace

TSlistForm::TSlistForm(int period, QWidget* owner) : ClosePathDialog(owner), period_(period) {
  settings_.autoOpen = 0;
  settings_.safety = 0;
  setWindowTitle(QStringLiteral("基层填报单位管理"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  resize(960, 460);
  GroupBox = new QGroupBox(QStringLiteral("基层直报单位列表"), this);
  Panel1 = new QWidget(GroupBox);
  new QVBoxLayout(Panel1);
  Panel1->layout()->setContentsMargins(0, 0, 0, 0);
  auto* groupLayout = new QVBoxLayout(GroupBox);
  groupLayout->addWidget(Panel1, 1);
  Panel2 = new QLabel(this);
  Panel3 = new QLabel(this);
  auto* status = new QHBoxLayout;
  status->addWidget(Panel2, 1);
  status->addWidget(Panel3);

  DelButton = new QPushButton(QStringLiteral("&D.删除"), this);
  AppendButton = new QPushButton(QStringLiteral("&W.添加"), this);
  InsertButton = new QPushButton(QStringLiteral("&I.插入"), this);
  EditButton = new QPushButton(QStringLiteral("&E.编辑"), this);
  LocateButton = new QPushButton(QStringLiteral("&S.定位"), this);
  PrintButton = new QPushButton(QStringLiteral("&P.打印"), this);
  CloseButton = new QPushButton(QStringLiteral("&X.关闭"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {DelButton, AppendButton, InsertButton, EditButton, LocateButton, PrintButton}) {
    // No button becomes the dialog's default, so Enter pressed in the grid's editor clicks none of
    // them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  CloseButton->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(CloseButton);

  auto* form = new QVBoxLayout(this);
  form->addWidget(GroupBox, 1);
  form->addLayout(status);
  form->addLayout(buttons);
  connect(EditButton, &QPushButton::clicked, this, &TSlistForm::EditButtonClick);
  connect(LocateButton, &QPushButton::clicked, this, &TSlistForm::LocateButtonClick);
  connect(PrintButton, &QPushButton::clicked, this, &TSlistForm::PrintButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &TSlistForm::CloseButtonClick);
}

TSlistForm::~TSlistForm() {
  delete grid;  // before the list it shows
  grid = nullptr;
  d4close(list_);
}

int TSlistForm::buildList() {
  diskTab* def = CurDiskTab;
  // Without a table definition, a period directory or an existing SDC.DBF, 0 is returned before
  // any file is created.
  if (!def) return 0;
  def->readTableRow();
  const auto dir = periodDirOf(dataDir(), def->code, period_);
  if (!dir) return 0;
  storePath_ = os::resolveCase(*dir + "SDC.DBF");
  if (!os::fileExists(storePath_)) return 0;
  // writeBack walks the store with the same block size, so its blocks line up one to one with the
  // list's records.
  rowsPerUnit_ = tableShapeOf(*def).baseRowsPerUnit();
  def->releaseAll();
  listPath_ = makeYearPath("TEMP\\SLIST.DBF");

  // The list is created with the register's layout, so the grid and pairFields see the register's
  // names and widths.
  Data4* reg = d4open(settings_, makeYearPath(fileNameTable[fnSlist]).c_str());
  if (!reg) {
    // Clears the error left by the failed open, so later calls on these settings start without it.
    error4set(&settings_, 0);
    return 0;
  }
  Data4* list = d4create(settings_, listPath_.c_str(), Field4info(*reg));
  d4close(reg);
  // The store opens only once the list exists; if either is missing the copy is skipped, and both
  // closes below still run.
  Data4* store = list ? d4open(settings_, storePath_.c_str()) : nullptr;
  bool ok = list && store;
  if (ok) {
    const std::vector<int> from = pairFields(list, store);
    meter progress(0, 0, 0, 0, QStringLiteral("正在初始化..."), static_cast<double>(d4recCount(store)));
    UnitBlocks blocks(store, rowsPerUnit_);
    long n = 0;
    // Every store row moves the meter, but only the first row of each block becomes a list record;
    // a failed append or assignment ends the loop.
    for (int rc = d4top(store); ok && rc == 0; rc = d4skip(store, 1)) {
      progress.setPos(static_cast<double>(++n));
      if (!blocks.startsUnit()) continue;
      ok = d4appendStart(list, 0) == 0 && d4blank(list) == 0;
      for (int j = 1; ok && j <= d4numFields(list); ++j)
        if (const int k = from[static_cast<std::size_t>(j)]) ok = d4fieldJ(list, j)->assignField(*d4fieldJ(store, k)) >= 0;
      // The store carries no full name: the short name stands for it.
      if (ok && d4numFields(list) >= 3) ok = d4fieldJ(list, 3)->assign(d4fieldJ(list, 2)->str()) >= 0;
      if (ok) {
        // parents_ and builtRecords_ get one entry per list record in store order, which
        // correctRegister uses to match records by position; the bytes are taken after the fields
        // are filled.
        parents_.push_back(text::trim(d4fieldJ(store, 1)->str()));
        builtRecords_.emplace_back(d4record(static_cast<const Data4*>(list)), static_cast<std::size_t>(d4recWidth(list)));
      }
      ok = ok && d4append(list) == 0;
    }
  }
  d4close(store);
  d4close(list);
  error4set(&settings_, 0);
  return ok ? 1 : 0;
}

int TSlistForm::openList() {
  // When the code lists cannot open, neither the work list nor the grid is set up.
  if (!lists_.open()) return 0;
  list_ = d4open(settings_, listPath_.c_str());
  if (!list_) {
    error4set(&settings_, 0);
    return 0;
  }
  grid = new TCBGrid(Panel1);
  grid->setObjectName("grid");
  Panel1->layout()->addWidget(grid);
  grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
  grid->SetDataFile(list_);
  // Columns 1 to 3 are locked, and with delete, append and insert disabled below, the list keeps
  // one record per store unit in store order, the order writeBack and correctRegister rely on.
  for (int c = 1; c <= 3; ++c) grid->Lock(c);
  grid->SetFieldName(classVariables().itemNames(), 3);
  grid->OnLeaveCell = [this](int column, std::string& value) { return leaveCell(column, value); };
  // A code-turn request runs the picker for the cell's column and always reports true.
  grid->CodeTurn = [this](int column, std::string&) {
    pickCode(column);
    return true;
  };
  grid->OnRecordMove = [this] { showStatus(); };
  for (QPushButton* b : {DelButton, AppendButton, InsertButton}) b->setEnabled(false);
  bindCodeLists();
  fitColumnWidths();
  grid->top();
  showStatus();
  return 1;
}

void TSlistForm::bindCodeLists() {
  // Each variable's one-letter name is matched to list fields through normalFieldName; a match
  // gets the code lists as its lookup, which is what leaveCell, pickCode and fitColumnWidths test
  // for.
  for (const ivarItem& v : classVariables().items) {
    const std::string name(1, v.letter);
    for (int j = 1; j <= d4numFields(list_); ++j)
      if (normalFieldName(d4fieldJ(list_, j)->name()) == normalFieldName(name))
        grid->setEnumData(text::trim(d4fieldJ(list_, j)->name()), lists_.data());
  }
}

void TSlistForm::fitColumnWidths() {
  // The full name holds the short name (the store carries none of its
  // own): it needs no more room than the short name, not its field's 60
  // characters.
  if (grid->ColCount() > 3) grid->SetColWidths(3, grid->GetColWidths(2));
  // A code column shows each code's text, not the code: wide enough for the
  // longest text of its variable.
  for (int column = 4; column < grid->ColCount(); ++column) {
    const colInfo* c = grid->column(column);
    // Columns without a lookup keep their width, and a code column is only widened, never
    // narrowed.
    if (!c || !c->lookup || c->fieldName.empty()) continue;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c->fieldName[0])));
    const int wanted = columnWidthFor(*grid, lists_.textsOf(letter));
    if (wanted > grid->GetColWidths(column)) grid->SetColWidths(column, wanted);
  }
}

void TSlistForm::showStatus() {
  // With no current record in 1..count, as on an empty list, the status line shows a blank code
  // and 0 as the position.
  const bool any = list_ && d4recCount(list_) > 0 && d4recNo(list_) >= 1 && d4recNo(list_) <= d4recCount(list_);
  const std::string code = any ? text::trim(d4fieldJ(list_, 1)->str()) : std::string(9, ' ');
  const std::string name = any && d4numFields(list_) >= 2 ? text::trim(d4fieldJ(list_, 2)->str()) : std::string();
  Panel2->setText(QStringLiteral("单位代码: %1 单位名称: %2").arg(text::decode(code), text::decode(name)));
  Panel3->setText(QStringLiteral("%1/%2  ").arg(any ? d4recNo(list_) : 0).arg(list_ ? d4recCount(list_) : 0));
}

int TSlistForm::variableOfColumn(int column) const {
  const colInfo* c = grid ? grid->column(column) : nullptr;
  // Columns 1 to 3 never map to a variable, even when their field name starts with a variable's
  // letter.
  if (!c || column <= 3 || c->fieldName.empty()) return -1;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c->fieldName[0])));
  const auto& items = classVariables().items;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].letter == letter) return static_cast<int>(i);
  return -1;
}

bool TSlistForm::leaveCell(int column, std::string& value) {
  // On an empty list, outside code columns and in columns without a lookup, any value may leave.
  if (!list_ || d4recCount(list_) == 0) return true;
  const int v = variableOfColumn(column);
  const colInfo* c = grid->column(column);
  if (v < 0 || !c || !c->lookup) return true;
  const char letter = classVariables().items[static_cast<std::size_t>(v)].letter;
  // The trimmed text passes when lists_.hasCodeBeginning accepts it for the variable's letter;
  // otherwise the beep and the picker follow, and false keeps the cursor in the cell.
  if (lists_.hasCodeBeginning(letter, text::trim(value))) return true;
  ui::errorBeep();
  replaceInvalidCode(column);
  return false;
}

int TSlistForm::runPicker(int column, std::string& chosen) {
  const int v = variableOfColumn(column);
  if (v < 0) return -1;
  const int ok = lists_.pick(v, chosen);
  grid->setRecNo();
  // The cell's editor takes the keyboard back from the picker.
  activateWindow();
  if (TInplaceEdit* ed = grid->InplaceEditor()) ed->setFocus();
  return ok;
}

void TSlistForm::replaceInvalidCode(int column) {
  // The cell being left has its editor open, whatever took the focus from
  // it (a move, a click on a button, Tab, the close).
  if (!grid->InplaceEditor() || !grid->InplaceEditor()->isVisible()) return;
  // Columns 1 to 3 have no picker: only the beep.
  if (column <= 3) return ui::errorBeep();
  std::string chosen;
  const int ok = runPicker(column, chosen);
  if (ok < 0) return;
  // A picker closed without a code (result 0) clears the cell rather than keeping the rejected
  // text; -1, no variable for the column, leaves the text as it was.
  grid->ChangeText(ok == 1 ? chosen : std::string());
}

void TSlistForm::pickCode(int column) {
  const colInfo* c = grid->column(column);
  if (!c || !c->lookup) return;
  std::string chosen;
  // Unlike replaceInvalidCode, a cancelled picker here leaves the cell's text unchanged.
  if (runPicker(column, chosen) == 1) grid->ChangeText(chosen);
}

bool TSlistForm::checkComplete() {
  if (!list_ || d4recCount(list_) == 0 || d4recNo(list_) < 1) return true;
  // The cell being edited is left as any move leaves it: a code that is not
  // in the code list is offered the list and never written, and the window
  // stays open on the cell.
  if (grid && !grid->leaveCellAllowed()) return false;
  const long kept = d4recNo(list_);
  bool blank = false;
  // Walks from the last record up to record 1, recalling each record it passes, and stops at the
  // first record with any field blank after trimming.
  for (int rc = d4bottom(list_); !blank && rc == 0; rc = d4skip(list_, -1)) {
    d4recall(list_);
    for (int j = 1; !blank && j <= d4numFields(list_); ++j) blank = text::trim(d4fieldJ(list_, j)->str()).empty();
    if (d4recNo(list_) == 1) break;
  }
  d4flush(list_);
  // The recalls are flushed and the grid's record is restored before asking.
  d4go(list_, kept);
  if (!blank) return true;
  ui::errorBeep();
  // The first answer closes anyway; any other answer adjusts the grid and keeps the window open.
  if (askConfirm(QStringLiteral("有没有录入的字段,还要退出吗?"), QStringLiteral("是"), QStringLiteral("否")) == 1)
    return true;
  grid->Adjust();
  return false;
}

bool TSlistForm::writeBack() {
  // With no store there is nothing to write back, and true is returned without a message.
  if (!os::fileExists(storePath_)) return true;
  Code4 s;
  s.autoOpen = 0;
  s.safety = 0;
  Data4* list = openQuietly(s, listPath_);
  Data4* store = list ? openQuietly(s, storePath_) : nullptr;
  StagedFiles staged(s);
  // The new store is staged with the store's own layout; if the store is not writable or staging
  // fails, nothing is written and the failure is reported below.
  Data4* fresh = store && StagedFiles::writable(storePath_) ? staged.stage(storePath_, Field4info(*store)) : nullptr;
  bool ok = fresh != nullptr;
  if (ok) {
    // Pairs by name, type and width; the store's own fields (PARENT, the
    // data) and register fields it lacks are never touched.
    const std::vector<int> into = pairFields(list, store);
    meter progress(0, 0, 0, 0, QStringLiteral("正在回写直报单位属性..."), static_cast<double>(d4recCount(list)));
    UnitBlocks blocks(store, rowsPerUnit_);
    int rc = d4top(list);
    long n = 0;
    // Every store row is copied whole, in order; only a block's first row, while list records
    // remain, takes the list's paired fields, and the list moves one record per block whatever the
    // code check decides.
    for (int src = d4top(store); ok && src == 0; src = d4skip(store, 1)) {
      ok = d4appendStart(fresh, 0) == 0 && d4blank(fresh) == 0;
      for (int j = 1; ok && j <= d4numFields(store); ++j) ok = d4fieldJ(fresh, j)->assignField(*d4fieldJ(store, j)) >= 0;
      if (ok && blocks.startsUnit() && rc == 0) {
        const int code = d4fieldNumber(store, "SA01");
        // The list's code is read-only: a unit it does not name keeps its row.
        const bool same = code <= 0 || text::trim(d4fieldJ(list, 1)->str()) == text::trim(d4fieldJ(store, code)->str());
        for (int j = 1; ok && same && j <= d4numFields(list); ++j)
          if (const int k = into[static_cast<std::size_t>(j)]) ok = d4fieldJ(fresh, k)->assignField(*d4fieldJ(list, j)) >= 0;
        progress.setPos(static_cast<double>(++n));
        rc = d4skip(list, 1);
      }
      ok = ok && d4append(fresh) == 0;
      // A deleted store row stays deleted in the new file.
      if (ok && d4deleted(store)) d4delete(fresh);
    }
  }
  // The register goes into the same StagedFiles, so the commit below replaces both files or
  // neither.
  if (ok) ok = correctRegister(s, staged, list);
  d4close(list);
  d4close(store);
  if (ok && staged.commit()) return true;
  // On any failure both staged files are dropped, and the operator hears a beep and is told the
  // data is unchanged.
  staged.discard();
  ui::errorBeep();
  showInfo(QStringLiteral("直报单位属性不能回写,原有数据未改变!"));
  return false;
}

bool TSlistForm::correctRegister(Code4& s, StagedFiles& staged, Data4* list) {
  const std::string own = zemb::ownUnitCode();
  // Without an own unit code the register is left alone and the store write-back goes ahead by
  // itself.
  if (own.empty()) return true;
  // The classification codes the operator changed, per own unit: list
  // field -> new text. The code and the names are not edited here.
  std::map<std::string, std::vector<std::pair<int, std::string>>> changed;
  long rec = 0;
  // rec counts list records from 0 in list order, the index of parents_ and builtRecords_; records
  // past them or under another parent are skipped.
  for (int rc = d4top(list); rc == 0; rc = d4skip(list, 1), ++rec) {
    const auto r = static_cast<std::size_t>(rec);
    if (r >= parents_.size() || parents_[r] != own) continue;
    const std::string& built = builtRecords_[r];
    // From field 4 on, a field has changed when its current text differs from the same bytes of
    // the built record; a built record shorter than the field's end is not compared. Changes are
    // grouped by trimmed unit code.
    for (int j = 4; j <= d4numFields(list); ++j) {
      Field4* f = d4fieldJ(list, j);
      const std::string now = f->str();
      if (built.size() >= static_cast<std::size_t>(f->offset() + f->len()) &&
          built.compare(static_cast<std::size_t>(f->offset()), static_cast<std::size_t>(f->len()), now) != 0)
        changed[text::trim(d4fieldJ(list, 1)->str())].emplace_back(j, now);
    }
  }
  if (changed.empty()) return true;
  const std::string regPath = makeYearPath(fileNameTable[fnSlist]);
  Data4* reg = StagedFiles::writable(regPath) ? openQuietly(s, regPath) : nullptr;
  Data4* fresh = reg ? staged.stage(regPath, Field4info(*reg)) : nullptr;
  bool ok = fresh != nullptr;
  if (ok) {
    const std::vector<int> into = pairFields(list, reg);
    for (int rc = d4top(reg); ok && rc == 0; rc = d4skip(reg, 1)) {
      ok = d4appendStart(fresh, 0) == 0;
      if (!ok) break;
      // Each register row is copied raw; only rows whose trimmed first field names a changed unit
      // get new texts, and only in fields paired with the list.
      std::memcpy(d4record(fresh), d4record(static_cast<const Data4*>(reg)), static_cast<std::size_t>(d4recWidth(fresh)));
      const auto unit = changed.find(text::trim(d4fieldJ(reg, 1)->str()));
      if (unit != changed.end())
        for (const auto& [j, value] : unit->second)
          if (const int k = into[static_cast<std::size_t>(j)]) ok = ok && d4fieldJ(fresh, k)->assign(value) >= 0;
      ok = ok && d4append(fresh) == 0;
    }
  }
  d4close(reg);
  return ok;
}

void TSlistForm::EditButtonClick() {
  // A code cell that refuses to be left keeps the editor from opening.
  if (!grid || !grid->leaveCellAllowed()) return;
  // Navigation is shown and the names are read-only; the status line then follows the unit the
  // editor left the grid on.
  runSLISTEdit(grid, lists_, false, true);
  showStatus();
}

void TSlistForm::LocateButtonClick() {
  if (!grid) return;
  locateRecord(*grid, this);
  showStatus();
}

void TSlistForm::PrintButtonClick() {
  // Printing is skipped on an empty list.
  if (grid && list_ && d4recCount(list_) > 0) grid->PrintGrid();
}

void TSlistForm::CloseButtonClick() { close(); }

bool TSlistForm::canClose() { return checkComplete(); }

void runSlist(int period) {
  TSlistForm form(period, QApplication::activeWindow());
  // A failed build or open returns without showing the window or writing anything; once the window
  // has closed, writeBack always runs.
  if (form.buildList() != 1 || form.openList() != 1) return;
  form.exec();
  form.writeBack();
}
