/*
 * Builds the widgets and layouts that the analysis-table forms share. Each object is created with
 * the given parent, or with none when it is meant to be added to a layout that then takes it over.
 */
#include "analysis/fxdef/form_parts.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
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
  // Constructing the layout on p installs it as p's layout, so p->layout() reaches it on the next
  // line.
  new QVBoxLayout(p);
  p->layout()->setContentsMargins(0, 0, 0, 0);
  return p;
}

QHBoxLayout* labelledSpin(const char* caption, QSpinBox* spin, QWidget* parent) {
  // The line has no parent, so the caller must add it to a layout, which then owns it.
  auto* line = new QHBoxLayout;
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setBuddy(spin);
  line->addWidget(label);
  line->addWidget(spin);
  return line;
}

QHBoxLayout* buttonAtRight(QPushButton* button) {
  auto* line = new QHBoxLayout;
  line->addStretch();
  line->addWidget(button);
  return line;
}

void layoutListForm(QDialog* form, QGroupBox* group, QWidget* panel, std::initializer_list<QPushButton*> buttons,
                    QPushButton* closeButton) {
  auto* side = new QVBoxLayout;
  for (QPushButton* b : buttons) side->addWidget(b);
  side->addStretch();
  auto* inGroup = new QHBoxLayout(group);
  inGroup->addWidget(panel, 1);
  inGroup->addLayout(side);
  // Constructing the layout on form makes it the form's top-level layout. The group's stretch of 1
  // gives it the extra height above the close button.
  auto* main = new QVBoxLayout(form);
  main->addWidget(group, 1);
  main->addLayout(buttonAtRight(closeButton));
}

QGroupBox* sortModeBox(const QString& caption, QWidget* parent, QButtonGroup*& group, QRadioButton* (&items)[3]) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName("codeSort");
  // The button group is parented to parent rather than box and is handed back through group.
  // Button ids 0 to 2 follow the order of modes.
  group = new QButtonGroup(parent);
  auto* column = new QVBoxLayout(box);
  const char* modes[3] = {"按单位代码排序", "按单位名称排序", "单位总库的物理顺序"};
  for (int i = 0; i < 3; ++i) {
    items[i] = new QRadioButton(QString::fromUtf8(modes[i]), box);
    group->addButton(items[i], i);
    column->addWidget(items[i]);
  }
  items[2]->setChecked(true);
  return box;
}

}  // namespace quelvora
