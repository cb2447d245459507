#pragma once
// Probes a box that feeds a field of `width` bytes the way an operator
// would run into its end: with one byte left a Chinese character is typed;
// at the limit an ASCII one; a text one byte too long is pasted over the
// whole box (clipboard and Ctrl+V). Each must be refused with one beep and
// leave the box as it was. Last the text `full` (by default Chinese
// characters filling exactly `width` bytes) is pasted and must go in whole:
// the box is left holding it, for the window to store.
#include "support/scripted_seam.h"
#include "support/typing.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

// `bytes` bytes of Chinese characters (and one ASCII letter when odd).
inline QString chineseOfBytes(std::size_t bytes) {
  static const QString chars = QString::fromUtf8("统计报表数据单位名称汇总条件");
  QString out;
  for (std::size_t i = 0; i < bytes / 2; ++i) out += chars[static_cast<qsizetype>(i) % chars.size()];
  if (bytes % 2) out += QLatin1Char('x');
  return out;
}

// Each step that went wrong adds a test failure; true when none did.
inline bool probeByteLimit(QLineEdit* box, std::size_t width, ScriptedSeam& seam, QString full = {}) {
  if (full.isEmpty()) full = chineseOfBytes(width);
  bool behaved = true;
  auto step = [&](const char* what, const QString& expected, int beeps) {
    if (box->text() != expected || seam.beeps != beeps) {
      behaved = false;
      ADD_FAILURE() << what << ": the box holds \"" << box->text().toStdString() << "\" after " << seam.beeps
                    << " beeps";
    }
    seam.beeps = 0;
  };
  auto paste = [&](const QString& clip) {
    QApplication::clipboard()->setText(clip);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  };
  seam.beeps = 0;
  const QString nearlyFull(static_cast<qsizetype>(width - 1), QLatin1Char('a'));
  box->selectAll();
  typeText(box, nearlyFull);
  step("typed up to one byte short", nearlyFull, 0);
  typeText(box, QString::fromUtf8("中"));
  step("a Chinese character typed with one byte left", nearlyFull, 1);
  const QString filled = nearlyFull + QLatin1Char('a');
  typeText(box, QStringLiteral("ab"));
  step("two letters typed with one byte left", filled, 1);
  paste(chineseOfBytes(width + 1));
  step("a text one byte too long pasted", filled, 1);
  paste(full);
  step("a text of the full width pasted", full, 0);
  return behaved;
}

}  // namespace testsupport
