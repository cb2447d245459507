#pragma once
// Typing into a record grid's current cell as an operator does: the grid's
// editor shows always and the typing replaces its text; where it is not
// shown, the first key opens it.
#include "data/grid/cb_grid.h"
#include "data/grid/inplace_edit.h"

#include <QApplication>
#include <QString>
#include <QTest>

namespace testsupport {

// The editor that took the text; null when none opened.
inline TInplaceEdit* typeIntoCurrentCell(TCBGrid* grid, const QString& value) {
  TInplaceEdit* ed = grid->InplaceEditor();
  if (ed && ed->isVisible()) {
    ed->selectAll();
    QTest::keyClicks(ed, value);
    return ed;
  }
  QTest::keyClicks(grid, value.left(1));
  QApplication::processEvents();
  ed = grid->InplaceEditor();
  if (ed) QTest::keyClicks(ed, value.mid(1));
  return ed;
}

}  // namespace testsupport
