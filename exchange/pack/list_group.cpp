/*
 * Builds the list part a window shows: makeListGroup returns a group box holding an empty panel
 * above two radios, all parented to Qt widgets, with the first radio checked. showLockedList then
 * fills that panel with a read-only grid over an open list file, and closeList undoes it.
 * windowSettings gives each caller its own settings object.
 */
#include "exchange/pack/list_group.h"

#include "data/grid/cb_grid.h"
#include "platform/dbf/dbf.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace package {

ListGroup makeListGroup(QWidget* parent, const QString& title, const QString& allText, const QString& chosenText) {
  ListGroup g;
  g.group = new QGroupBox(title, parent);
  g.panel = new QWidget(g.group);
  // The layout is parented to the panel, so showLockedList can later reach it through
  // panel->layout() and add the grid there.
  new QVBoxLayout(g.panel);
  g.panel->layout()->setContentsMargins(0, 0, 0, 0);
  g.all = new QRadioButton(allText, g.group);
  g.chosen = new QRadioButton(chosenText, g.group);
  g.all->setChecked(true);
  auto* radios = new QHBoxLayout;
  radios->addWidget(g.all);
  radios->addWidget(g.chosen);
  radios->addStretch();
  auto* box = new QVBoxLayout(g.group);
  box->addWidget(g.panel, 1);
  box->addLayout(radios);
  return g;
}

TCBGrid* showLockedList(QWidget* panel, Data4* list) {
  auto* grid = new TCBGrid(panel);
  panel->layout()->addWidget(grid);
  grid->SetDataFile(list);
  for (int c = 1; c <= grid->columnCount(); ++c) grid->Lock(c);
  return grid;
}

void closeList(TCBGrid*& grid, Data4*& list) {
  // The grid goes first because it shows the file. Both references are set to null so the caller's
  // pointers no longer name the freed grid or the closed file.
  delete grid;
  grid = nullptr;
  d4close(list);
  list = nullptr;
}

std::unique_ptr<Code4> windowSettings() {
  auto settings = std::make_unique<Code4>();
  settings->autoOpen = 0;
  settings->safety = 0;
  settings->errOpen = 0;
  settings->errOff = 1;
  return settings;
}

}  // namespace package
