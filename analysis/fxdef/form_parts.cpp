#include "analysis/fxdef/form_parts.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace quelvora {

QPushButton* namedButton(const char* caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  return b;
}

QWidget* gridPanel(const char* name, QWidget* parent) {
  auto* p = new QWidget(parent);
  p->setObjectName(name);
  new QVBoxLayout(p);
  p->layout()->setContentsMargins(0, 0, 0, 0);
  return p;
}

void layoutListForm(QDialog* form, QGroupBox* group, QWidget* panel, std::initializer_list<QPushButton*> buttons,
                    QPushButton* closeButton) {
  auto* side = new QVBoxLayout;
  for (QPushButton* b : buttons) side->addWidget(b);
  side->addStretch();
  auto* inGroup = new QHBoxLayout(group);
  inGroup->addWidget(panel, 1);
  inGroup->addLayout(side);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(closeButton);
  auto* main = new QVBoxLayout(form);
  main->addWidget(group, 1);
  main->addLayout(bottom);
}

}  // namespace quelvora
