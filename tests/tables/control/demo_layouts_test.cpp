// Every layout of the demo installation loads and draws, in edit mode and in
// display mode. With ZEMB_LAYOUT_PICTURES set to a directory the pictures are
// also written there as PNG files, to be looked at.
#include "tables/control/cbetab.h"

#include "support/demo/demo_installation.h"
#include "support/rep_writer.h"
#include "support/scripted_seam.h"
#include "support/tables/layout_invariants.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/layout_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

int darkPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y).lightness() < 128;
  return n;
}

TEST(DemoLayouts, EveryLayoutDrawsInBothModes) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(testsupport::writeDemoInstallation(dir.path().toStdString() + "/"));
  const QString pictures = qEnvironmentVariable("ZEMB_LAYOUT_PICTURES");

  int layouts = 0;
  QDirIterator it(dir.path(), {"*.TAB", "*._AB"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    for (bool display : {false, true}) {
      TCBETAB tab(nullptr, display);
      tab.resize(1000, 700);
      ASSERT_TRUE(loadLayoutFile(path.toStdString(), tab, {}, false)) << path.toStdString();
      if (display) {
        // No grid is embedded here: every cell is drawn as a fixed cell.
        for (hx* l = tab.firstLine; l; l = l->next)
          tab.walkTopChain(l->firstBelow, [&](std::int32_t s) { tab.fixedCells.push_back(s); });
      }
      QImage img(tab.clientArea().size(), QImage::Format_RGB32);
      QPainter p(&img);
      tab.renderTo(p, QRect(QPoint(0, 0), img.size()));
      p.end();
      EXPECT_GT(darkPixels(img), 1000) << path.toStdString();
      if (!pictures.isEmpty())
        img.save(QDir(pictures).filePath(QFileInfo(path).fileName() + (display ? ".display.png" : ".edit.png")));
    }
    ++layouts;
  }
  EXPECT_GE(layouts, 2);
  EXPECT_EQ(seam.events.size(), 0u);
}

// The standard layouts of the demo's table definitions (and of their
// upward-report forms) as the layout editor builds them, drawn in edit mode.
TEST(DemoLayouts, StandardLayoutsOfTheDemoDefinitionsDraw) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = dir.path().toStdString() + "/";
  const QString pictures = qEnvironmentVariable("ZEMB_LAYOUT_PICTURES");
  int drawn = 0;
  for (const auto& t : testsupport::demoInstallationSpec().tables) {
    for (const auto* rep : {&t.rep, t.ep ? &*t.ep : nullptr}) {
      if (!rep) continue;
      std::filesystem::create_directories(root + t.code);
      ASSERT_TRUE(testsupport::writeRepFile(root + t.code + "/" + t.code + ".rep", *rep));
      diskTab def(nullptr);
      def.setPath(root);
      def.setTableRow(t.code, t.name, t.baseKind, t.dataKind, t.kind5, t.level);
      CurDiskTab = &def;
      TCBETAB tab(nullptr, false);
      tab.resize(1200, 800);
      ASSERT_EQ(tab.autoMakeTable(0), 1) << t.code;
      CurDiskTab = nullptr;
      EXPECT_TRUE(testsupport::layoutInvariantProblems(tab).empty()) << t.code;
      QImage img(tab.clientArea().size(), QImage::Format_RGB32);
      QPainter p(&img);
      tab.renderTo(p, QRect(QPoint(0, 0), img.size()));
      p.end();
      EXPECT_GT(darkPixels(img), 1000) << t.code;
      if (!pictures.isEmpty())
        img.save(QDir(pictures).filePath(QString::fromStdString(t.code) + (rep == &t.rep ? ".standard.png" : ".standard-ep.png")));
      ++drawn;
    }
  }
  EXPECT_GE(drawn, 2);
  EXPECT_EQ(seam.events.size(), 0u);
}

}  // namespace
