#include "app/zemb_form.h"

#include "app/install_dir.h"
#include "data/messages.h"
#include "platform/os/settings.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/message_seam.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemb {

TZEMBForm::TZEMBForm(Launchers launchers, QWidget* parent)
    : QWidget(parent), launchers_(std::move(launchers)) {
  buildControls();
  FormCreate();
}

TZEMBForm::~TZEMBForm() = default;

void TZEMBForm::buildControls() {
  setWindowTitle(QStringLiteral("报表处理"));
  resize(640, 450);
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
  for (int i = btChoiceBase; i <= btMakeUpREP; ++i) column->addWidget(launcherButtons_[i]);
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

void TZEMBForm::FormCreate() {
  const std::string inst = os::instPath();
  const InstallState state = checkInstallDir(inst);
  if (state != InstallState::Ok) {
    ui::errorBeep();
    showInfo(installProblemText(state, inst));
    return;
  }
  openTableList();
}

int TZEMBForm::openTableList() { return 0; }

long TZEMBForm::tableRecordCount() const { return 0; }

void TZEMBForm::launch(MainButtonId id) {
  if (tableRecordCount() <= 0 || !launchers_[id]) {
    ui::errorBeep();
    return;
  }
  launchers_[id](*this);
}

void TZEMBForm::CloseButtonClick() { close(); }

}  // namespace zemb
