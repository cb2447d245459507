/*
 * Builds the two aggregation filter dialogs and checks their conditions before OK closes them.
 * TCondiFormBase holds its own engine settings and opens the file or files the conditions are
 * parsed over in prepareData. Its validate first refuses any box whose text does not encode in
 * GB2312, then parses the cell and unit-code conditions. TCondiForm adds a classification
 * condition, checked first, and a browser of the ICODE codes driven by walk. runCondi and
 * runCompCondi build a form, prepare it, run it modally and copy its texts into the filters only
 * after OK and only when every text encodes.
 */
#include "app/totals/condi_form.h"

#include "data/classify/condi_first_col.h"
#include "data/classify/ivar_construction.h"
#include "data/formula/formula_check.h"
#include "data/grid/cb_grid.h"
#include "data/system/file_names.h"
#include "data/system/system_info.h"
#include "data/system/typed_text.h"
#include "platform/text/gb2312.h"
#include "data/system/messages.h"
#include "data/system/quiet_open.h"
#include "platform/ui/byte_limit.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemb {

namespace {

// The caption is UTF-8, so a leading "&N." style prefix gives the button its keyboard shortcut;
// the object name lets the widget be found by name.
QPushButton* button(const char* caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  return b;
}

// Compiles over data for the check only; the engine shows a failure.
bool parses(const std::string& text, Data4* data) {
  Code4& settings = data->code();
  error4set(&settings, 0);
  Expr4Ptr e(expr4parseLow(data, text));
  const bool ok = e && settings.errorCode >= 0;
  error4set(&settings, 0);
  return ok;
}

}  // namespace

// A blank text passes before data is looked at, so it passes even with no open file; otherwise the
// text must parse over data and then pass checkFormula against the table's row and column counts.
bool cellConditionValid(const std::string& text, Data4* data, int rowCount, int colCount) {
  const std::string t = text::trim(text);
  if (t.empty()) return true;
  return data && parses(t, data) && checkFormula(t, rowCount, colCount, 1) == 1;
}

// The comparison test comes first, so a text with no comparison is refused even when no unit-code
// file could be opened.
bool unitConditionValid(const std::string& text, Data4* data) {
  const std::string t = text::trim(text);
  if (t.empty()) return true;
  return hasComparison(t) && data && parses(t, data);
}

// The engine settings are set before anything is opened through code4_, which prepareData and
// TCondiForm::prepare both use; addEdit relies on edits_ holding the QFormLayout made here.
TCondiFormBase::TCondiFormBase(const CondiContext& context, QWidget* owner) : QDialog(owner), context_(context) {
  code4_.autoOpen = 0;
  code4_.safety = 0;
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  edits_ = new QWidget(this);
  new QFormLayout(edits_);
}

// Ends the engine session that the dialog's files were opened in.
TCondiFormBase::~TCondiFormBase() { code4close(&code4_); }

// Rows appear in the order addEdit is called, which sets the order of the boxes that validate
// walks.
QLineEdit* TCondiFormBase::addEdit(const char* caption, const char* name) {
  auto* edit = new QLineEdit(edits_);
  edit->setObjectName(name);
  // The texts are kept in 255 bytes: a condition is used as it was typed,
  // never cut.
  ui::limitBytes(edit, filterTextMax);
  static_cast<QFormLayout*>(edits_->layout())->addRow(QString::fromUtf8(caption), edit);
  return edit;
}

std::optional<std::string> TCondiFormBase::textOf(QLineEdit* edit) const { return keptBytes(edit, edit->text()); }

// When both paths are the same file, one handle serves both conditions rather than opening the
// file twice; a failed second open returns 0 with data_ already set.
int TCondiFormBase::prepareData() {
  data_ = openOrNone(code4_, context_.dataPath);
  if (!data_) return 0;
  unitData_ = context_.unitCodePath == context_.dataPath ? data_ : openOrNone(code4_, context_.unitCodePath);
  return unitData_ ? 1 : 0;
}

// Only the direct children of edits_ are checked, which are exactly the boxes made by addEdit.
bool TCondiFormBase::validate() {
  // A character GB2312 lacks cannot be kept in a condition: the first box
  // that holds one is named, once, and keeps the dialog.
  for (QLineEdit* edit : edits_->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
    QString bad;
    if (!keptBytes(edit, edit->text(), &bad)) {
      ui::errorBeep();
      showInfo(QStringLiteral("条件中的字符\"%1\"不能使用!").arg(bad));
      edit->setFocus();
      return false;
    }
  }
  // The loop above has already refused any box whose text does not encode, so textOf yields a
  // value here.
  if (!cellConditionValid(*textOf(inputDVar), data_, context_.rowCount, context_.colCount)) return false;
  return unitConditionValid(*textOf(inputCode), unitData_);
}

// validate is virtual, so TCondiForm's classification check runs before the base checks; accepted_
// is set before accept so the run functions can read it after exec returns.
void TCondiFormBase::LMDButton1Click() {
  if (!validate()) return;
  accepted_ = 1;
  accept();
}

void TCondiFormBase::LMDButton2Click() { reject(); }

TCondiForm::TCondiForm(const CondiContext& context, QWidget* owner) : TCondiFormBase(context, owner) {
  setWindowTitle(QStringLiteral("汇总过滤条件定义"));
  resize(640, 520);

  codeGroup = new QGroupBox(QStringLiteral("检索代码库"), this);
  codeGroup->setObjectName("codeGroup");
  IVAR = new QComboBox(codeGroup);
  IVAR->setObjectName("IVAR");
  // The combo box's indexes match the item indexes of classVariables, which IVARChange and prepare
  // rely on.
  for (const std::string& name : classVariables().itemNames()) IVAR->addItem(text::decode(name));
  NextRank = button("&N.下一级", "NextRank", codeGroup);
  PrevRank = button("&P.上一级", "PrevRank", codeGroup);
  codePanel = new QWidget(codeGroup);
  new QVBoxLayout(codePanel);
  codePanel->layout()->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("检索项"), codeGroup));
  top->addWidget(IVAR, 1);
  top->addWidget(NextRank);
  top->addWidget(PrevRank);
  auto* group = new QVBoxLayout(codeGroup);
  group->addLayout(top);
  group->addWidget(codePanel, 1);

  inputCondition = addEdit("检索项条件", "inputCondition");
  inputDVar = addEdit("单元格条件", "inputDVar");
  inputCode = addEdit("单位代码条件", "inputCode");
  inputHz = addEdit("条件汉字含义", "inputHz");
  LMDButton1 = button("&O.确 定", "LMDButton1", this);
  LMDButton2 = button("&C.取 消", "LMDButton2", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(LMDButton1);
  buttons->addWidget(LMDButton2);

  auto* form = new QVBoxLayout(this);
  form->addWidget(codeGroup, 1);
  form->addWidget(edits_);
  form->addLayout(buttons);

  // activated is emitted only on a user's pick, so setCurrentIndex in prepare does not call
  // IVARChange.
  connect(IVAR, &QComboBox::activated, this, &TCondiForm::IVARChange);
  connect(NextRank, &QPushButton::clicked, this, &TCondiForm::NextRankClick);
  connect(PrevRank, &QPushButton::clicked, this, &TCondiForm::PrevRankClick);
  connect(LMDButton1, &QPushButton::clicked, this, &TCondiForm::LMDButton1Click);
  connect(LMDButton2, &QPushButton::clicked, this, &TCondiForm::LMDButton2Click);
}

TCondiForm::~TCondiForm() {
  // The grid goes before the code list it shows.
  delete codeGrid;
  codeGrid = nullptr;
}

// On a failed ICODE open the handle is closed, nulled and the error cleared; codeGrid is made only
// after both opens succeed, so it stays null when prepare returns 0.
int TCondiForm::prepare() {
  icode_ = d4open(code4_, makeYearPath(fileNameTable[fnIcode]).c_str());
  if (!icode_ || code4_.errorCode < 0) {
    d4close(icode_);
    icode_ = nullptr;
    error4set(&code4_, 0);
    return 0;
  }
  if (!prepareData()) return 0;
  codeGrid = new TCBGrid(codePanel);
  codeGrid->setObjectName("codeGrid");
  codePanel->layout()->addWidget(codeGrid);
  codeGrid->SetDataFile(icode_);
  for (int c = 1; c <= codeGrid->columnCount(); ++c) codeGrid->Lock(c);
  IVARConstruction& vars = classVariables();
  // walk is started only when there is a variable; IVARChange and the rank buttons test the same
  // count and icode_, so they do nothing before prepare has succeeded.
  if (vars.itemCount() > 0) {
    IVAR->setCurrentIndex(0);
    walk.init(icode_, codeGrid, vars.items.data(), 0, 1, "IB01", "IB02");
  }
  return 1;
}

void TCondiForm::IVARChange(int index) {
  // Indexes outside the variable list, including -1 for an empty box, are ignored.
  if (index < 0 || index >= classVariables().itemCount() || !icode_) return;
  walk.setVar(index, 1);
}

void TCondiForm::NextRankClick() {
  if (icode_ && classVariables().itemCount() > 0) walk.drillDown(walk.level + 1);
}

void TCondiForm::PrevRankClick() {
  if (icode_ && classVariables().itemCount() > 0) walk.drillDown(walk.level - 1);
}

bool TCondiForm::validate() {
  // A condition holding a character GB2312 lacks is not compiled: the
  // checks below name the character.
  const std::optional<std::string> typed = textOf(inputCondition);
  // A text that does not encode reads as blank here, so the classification check is skipped and
  // the base loop names the character instead.
  const std::string condition = typed ? text::trim(*typed) : std::string();
  if (!condition.empty() && !condiCheck(condition)) return false;
  return TCondiFormBase::validate();
}

// Shows no classification box and no code browser; its prepare opens only the condition files.
TCompCondiForm::TCompCondiForm(const CondiContext& context, QWidget* owner) : TCondiFormBase(context, owner) {
  setWindowTitle(QStringLiteral("综合单位汇总过滤条件定义"));
  resize(560, 200);
  inputDVar = addEdit("单元格条件", "inputDVar");
  inputCode = addEdit("单位代码条件", "inputCode");
  inputHz = addEdit("条件汉字含义", "inputHz");
  LMDButton1 = button("&O.确 定", "LMDButton1", this);
  LMDButton2 = button("&C.取 消", "LMDButton2", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(LMDButton1);
  buttons->addWidget(LMDButton2);
  auto* form = new QVBoxLayout(this);
  form->addWidget(edits_);
  form->addStretch();
  form->addLayout(buttons);
  connect(LMDButton1, &QPushButton::clicked, this, &TCompCondiForm::LMDButton1Click);
  connect(LMDButton2, &QPushButton::clicked, this, &TCompCondiForm::LMDButton2Click);
}

int runCondi(const CondiContext& context, TotalFilters& filters) {
  TCondiForm form(context, QApplication::activeWindow());
  if (!form.prepare()) return 0;
  form.exec();
  if (!form.accepted_) return 0;
  // All four texts are taken at once: if any one fails to encode, filters keep every earlier
  // value.
  const auto classification = form.textOf(form.inputCondition), cell = form.textOf(form.inputDVar),
             unitCode = form.textOf(form.inputCode), note = form.textOf(form.inputHz);
  if (!classification || !cell || !unitCode || !note) return 0;
  filters.classification = *classification;
  filters.cell = *cell;
  filters.unitCode = *unitCode;
  filters.note = *note;
  return 1;
}

// filters.classification is not touched here, whatever the caller left in it.
int runCompCondi(const CondiContext& context, TotalFilters& filters) {
  TCompCondiForm form(context, QApplication::activeWindow());
  if (!form.prepare()) return 0;
  form.exec();
  if (!form.accepted_) return 0;
  const auto cell = form.textOf(form.inputDVar), unitCode = form.textOf(form.inputCode),
             note = form.textOf(form.inputHz);
  if (!cell || !unitCode || !note) return 0;
  filters.cell = *cell;
  filters.unitCode = *unitCode;
  filters.note = *note;
  return 1;
}

}  // namespace zemb
