#include "app/check_view/not_equ_view.h"

#include "data/grid/cb_grid.h"
#include "platform/dbf/dbf.h"
#include "platform/ui/font_faces.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemb {

QPointer<TViewNotEQUForm> ViewNotEQUForm;

TViewNotEQUForm::TViewNotEQUForm(QWidget* owner) : QDialog(owner), code4_(std::make_unique<Code4>()) {
  setWindowTitle(QStringLiteral("不平公式浏览"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(640, 320);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  new QVBoxLayout(Panel1);
  Panel1->layout()->setContentsMargins(0, 0, 0, 0);
  PrintButton = new QPushButton(QStringLiteral("&P.打印"), this);
  PrintButton->setObjectName("PrintButton");
  CloseButton = new QPushButton(QStringLiteral("&X.关闭"), this);
  CloseButton->setObjectName("CloseButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(PrintButton);
  buttons->addWidget(CloseButton);
  auto* form = new QVBoxLayout(this);
  form->addWidget(Panel1, 1);
  form->addLayout(buttons);
  connect(PrintButton, &QPushButton::clicked, this, &TViewNotEQUForm::PrintButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &TViewNotEQUForm::CloseButtonClick);
  code4_->autoOpen = 0;
}

TViewNotEQUForm::~TViewNotEQUForm() { release(); }

void TViewNotEQUForm::release() {
  delete grid;
  grid = nullptr;
  d4close(table_);
  table_ = nullptr;
}

bool TViewNotEQUForm::showTable(const std::string& path) {
  release();
  table_ = d4open(*code4_, path.c_str());
  if (!table_ || code4_->errorCode < 0) {
    d4close(table_);
    table_ = nullptr;
    error4set(code4_.get(), 0);
    return false;
  }
  grid = new TCBGrid(Panel1);
  grid->setObjectName("grid");
  Panel1->layout()->addWidget(grid);
  grid->SetDataFile(table_);
  for (int c = 1; c <= grid->columnCount(); ++c) grid->Lock(c);
  return true;
}

void TViewNotEQUForm::PrintButtonClick() {
  if (grid) grid->PrintGrid();
}

void TViewNotEQUForm::CloseButtonClick() { close(); }

namespace {

// The viewer with the table, made for owner when none is open; null when
// the table cannot be opened. A viewer without an owner would stand beside
// a modal window as a window it blocks, never taking the focus: the owner
// is the modal window running when none is given.
TViewNotEQUForm* viewerWith(const std::string& path, QWidget* owner) {
  if (!owner) owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  if (!ViewNotEQUForm) ViewNotEQUForm = new TViewNotEQUForm(owner);
  if (!ViewNotEQUForm->showTable(path)) {
    ViewNotEQUForm->close();
    return nullptr;
  }
  return ViewNotEQUForm;
}

}  // namespace

bool showNotEQU(const std::string& path, QWidget* owner) {
  TViewNotEQUForm* viewer = viewerWith(path, owner);
  if (!viewer) return false;
  // The viewer takes the focus, so its own keys (Alt+X) act on it and not
  // on the window behind it.
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return true;
}

bool showNotEQUModal(const std::string& path, QWidget* owner) {
  TViewNotEQUForm* viewer = viewerWith(path, owner);
  if (!viewer) return false;
  viewer->exec();  // the viewer deletes itself when closed
  return true;
}

}  // namespace zemb
