#include "app/zemb_form.h"

#include "app/install_dir.h"
#include "data/grid/cb_grid.h"
#include "data/grid/fit_columns.h"
#include "data/formula/error4.h"
#include "data/grid/code_table.h"
#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "tables/definition/disk_tab.h"
#include "tables/definition/table_column_formats.h"
#include "tables/period_files/interrupted_writes.h"
#include "platform/os/settings.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/qt_text_metrics.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zemb {

TZEMBForm::TZEMBForm(Launchers launchers, QWidget* parent)
    : QWidget(parent), launchers_(std::move(launchers)) {
  CurDiskTab = nullptr;
  buildControls();
  FormCreate();
}

TZEMBForm::~TZEMBForm() { closeTableListGrid(code4, tableList, tableDef, tableGrid); }

bool openTableListGrid(Code4& settings, QWidget* panel, Data4*& list, std::unique_ptr<diskTab>& def,
                       TCBGrid*& grid) {
  systemMode = 1;
  settings.autoOpen = 0;
  settings.safety = 0;
  list = d4open(settings, makeYearPath(fileNameTable[fnTablist]).c_str());
  if (settings.errorCode != 0 || !list) {
    error4set(&settings, 0);
    d4close(list);
    list = nullptr;
    return false;
  }
  def = std::make_unique<diskTab>(list);
  CurDiskTab = def.get();

  // The grid keeps its raised look, so its column captions come from the
  // year's CONTROL.DBF.
  grid = new TCBGrid(panel);
  grid->setObjectName("tableGrid");
  panel->layout()->addWidget(grid);
  grid->SetDataFile(list);
  for (int column = 3; column <= 5; ++column) grid->setEnum(column, tableListCodes(column));
  return true;
}

void closeTableListGrid(Code4& settings, Data4*& list, std::unique_ptr<diskTab>& def, TCBGrid*& grid) {
  delete grid;
  grid = nullptr;
  d4close(list);
  list = nullptr;
  code4close(&settings);
  if (CurDiskTab == def.get()) CurDiskTab = nullptr;
  def.reset();
}

void TZEMBForm::buildControls() {
  setWindowTitle(QStringLiteral("报表处理"));
  resize(640, 450);
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));

  LMDGroupBox1 = new QGroupBox(QStringLiteral("请选择报表"), this);
  LMDGroupBox1->setObjectName("LMDGroupBox1");
  Panel = new QWidget(LMDGroupBox1);
  Panel->setObjectName("Panel");
  auto* panelLayout = new QVBoxLayout(Panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);

  QPushButton** members[launcherButtonCount] = {
      &ChoiceBaseButton, &BaseInputButton, &BaseTotalButton,   &ChoiceCompButton,
      &CompInputBtton,   &CompTotalButton, &MakeUpREPButton,   &BTCheckButton,
      &CompPackButton,   &CompReceiveButton, &ZhiBaoButton,    &CompZhibaoButton};
  void (TZEMBForm::*handlers[launcherButtonCount])() = {
      &TZEMBForm::ChoiceBaseButtonClick, &TZEMBForm::BaseInputButtonClick,
      &TZEMBForm::BaseTotalButtonClick,  &TZEMBForm::ChoiceCompButtonClick,
      &TZEMBForm::CompInputBttonClick,   &TZEMBForm::CompTotalButtonClick,
      &TZEMBForm::MakeUpREPButtonClick,  &TZEMBForm::BTCheckButtonClick,
      &TZEMBForm::CompPackButtonClick,   &TZEMBForm::CompReceiveButtonClick,
      &TZEMBForm::ZhiBaoButtonClick,     &TZEMBForm::CompZhibaoButtonClick};
  for (int i = 0; i < launcherButtonCount; ++i) {
    auto* b = new QPushButton(QString::fromUtf8(mainButtons[i].caption), this);
    b->setObjectName(mainButtons[i].component);
    b->setEnabled(static_cast<bool>(launchers_[i]));
    connect(b, &QPushButton::clicked, this, handlers[i]);
    *members[i] = b;
    launcherButtons_[i] = b;
  }
  CloseButton = new QPushButton(QStringLiteral("&X.关闭"), this);
  CloseButton->setObjectName("CloseButton");
  connect(CloseButton, &QPushButton::clicked, this, &TZEMBForm::CloseButtonClick);

  // The group box: the table list with the unit and processing buttons in a
  // column to its right; the exchange, check and close buttons along the
  // bottom. The layouts rescale every control with the window.
  auto* column = new QVBoxLayout;
  // The column is as wide as its longest caption measured by the program's
  // rule (a Han character twice an ASCII one), so no caption is cut.
  const ui::QtTextMetrics metrics(font());
  int captionWidth = 0;
  for (int i = btChoiceBase; i <= btMakeUpREP; ++i) {
    const QString shown = launcherButtons_[i]->text().remove(QLatin1Char('&'));
    captionWidth = std::max(captionWidth, metrics.textWidth(text::encode(shown).value_or(std::string())));
  }
  for (int i = btChoiceBase; i <= btMakeUpREP; ++i) {
    launcherButtons_[i]->setMinimumWidth(captionWidth + 16);
    column->addWidget(launcherButtons_[i]);
  }
  column->addStretch();
  auto* groupLayout = new QHBoxLayout(LMDGroupBox1);
  groupLayout->addWidget(Panel, 1);
  groupLayout->addLayout(column);

  auto* bottom = new QHBoxLayout;
  for (int i = btBTCheck; i <= btCompZhibao; ++i) bottom->addWidget(launcherButtons_[i]);
  bottom->addWidget(CloseButton);

  auto* form = new QVBoxLayout(this);
  form->addWidget(LMDGroupBox1, 1);
  form->addLayout(bottom);
}

bool openWorkingYear() {
  // An install directory that is not set or does not exist is reported with
  // where it is set; what is wrong inside it, initSystem reports.
  const std::string inst = os::instPath();
  const InstallState state = checkInstallDir(inst);
  if (state != InstallState::Ok) {
    ui::errorBeep();
    showInfo(installProblemText(state, inst));
    return false;
  }
  instPathBuffer = inst;
  error4install();  // the engine's failures show in the program's message box
  if (!initSystem()) return false;
  // What a crash left half-written is finished or put back before any
  // table is read.
  recoverYearDirectory(makeYearPath(""));
  installTableColumnFormats();
  return true;
}

void TZEMBForm::FormCreate() {
  // Without a working year the window opens with an empty list, where every
  // button only beeps.
  if (!openWorkingYear()) return;
  setWindowTitle(QStringLiteral("报表处理(%1年度)").arg(QString::fromStdString(getYear())));
  if (openTableList()) fitWindowToGridColumns(*this, *tableGrid);
}


int TZEMBForm::openTableList() {
  if (!openTableListGrid(code4, Panel, tableList, tableDef, tableGrid)) return 0;
  for (int column = 1; column <= 6; ++column) tableGrid->Lock(column);
  return 1;
}

long TZEMBForm::tableRecordCount() const { return tableList ? d4recCount(tableList) : 0; }

void TZEMBForm::launch(MainButtonId id) {
  operations.run([&] {
    if (tableRecordCount() <= 0 || !launchers_[id]) {
      ui::errorBeep();
      return;
    }
    launchers_[id](*this);
  });
}

void TZEMBForm::CloseButtonClick() {
  if (!operations.busy()) close();
}

void TZEMBForm::closeEvent(QCloseEvent* e) {
  if (operations.busy()) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

}  // namespace zemb
