// A PDF print takes the place of an earlier file only when it succeeded.
#include "data/grid/print_target.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PrintTarget, APdfReplacesTheEarlierFileOnlyWhenPrinted) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("报表打印.pdf"));
  {
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier");
  }
  auto print = [&](bool succeeded) {
    PrintTarget target(pdf, QString());
    EXPECT_EQ(target.pdfPath(), pdf);
    QPainter painter;
    EXPECT_TRUE(painter.begin(&target.printer()));
    painter.drawText(100, 100, QStringLiteral("1"));
    painter.end();
    return target.finish(succeeded);
  };

  // A print that failed half-way: the earlier file stays, nothing beside it.
  EXPECT_FALSE(print(false));
  EXPECT_EQ(bytesOf(pdf), QByteArray("earlier"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

  EXPECT_TRUE(print(true));
  EXPECT_TRUE(bytesOf(pdf).startsWith("%PDF"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
