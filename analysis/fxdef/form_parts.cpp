#include "analysis/fxdef/form_parts.h"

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

}  // namespace quelvora
