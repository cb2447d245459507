// Layout files that reached the reader damaged: the reader refuses those whose
// cell graph later operations could not walk; the ones it still accepts draw
// in both modes and take an edit of every cell without fault (the sanitizers
// watch the walks).
#include "tables/control/cbetab.h"

#include "support/scripted_seam.h"
#include "tables/layout/layout_invariants.h"
#include "tables/layout/layout_reader.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(DamagedLayouts, WhatTheReaderAcceptsDrawsAndEditsWithoutFault) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  const QDir dir(QStringLiteral(ZEMB_SOURCE_DIR "/fuzz/regressions/layout"));
  const QStringList files = dir.entryList({"*.TAB"}, QDir::Files, QDir::Name);
  ASSERT_GE(files.size(), 10);

  int accepted = 0;
  for (const QString& name : files) {
    const std::string path = dir.filePath(name).toStdString();
    for (bool display : {false, true}) {
      TCBETAB tab(nullptr, display);
      tab.resize(800, 600);
      if (!loadLayoutFile(path, tab, {1, 1, '0'}, false)) {
        EXPECT_EQ(tab.firstLine, nullptr) << path;
        continue;
      }
      ++accepted;
      tab.GetRect();
      std::vector<std::int32_t> cells;
      for (hx* l = tab.firstLine; l; l = l->next)
        tab.walkTopChain(l->firstBelow, [&](std::int32_t s) { cells.push_back(s); });
      if (display) tab.fixedCells = cells;

      QImage img(tab.clientArea().size(), QImage::Format_RGB32);
      QPainter p(&img);
      tab.renderTo(p, QRect(QPoint(0, 0), img.size()));
      p.end();

      if (!display) {
        for (std::int32_t s : cells) {
          tab.ActiveCell(s);
          tab.UnActiveCell(s);
        }
      }
      EXPECT_TRUE(layoutInvariantProblems(tab).empty()) << path;
    }
  }
  // The two kept inputs with damaged attributes and texts are accepted.
  EXPECT_EQ(accepted, 4);
}

}  // namespace
