// The fixture installation, read back by an independent DBF reader.
#include "support/installation.h"

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Runs the script with python3 -c and returns its standard output followed by its standard error,
// so an import failure or traceback appears in the assertion messages below. A run that does not
// finish within 20 seconds returns "timeout", which matches none of the expected lines.
QString runPython(const QString& script) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
  if (!p.waitForFinished(20000)) return QStringLiteral("timeout");
  return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

TEST(Installation, FilesAndStructures) {
  QTemporaryDir tmp;
  // The installation is built under the temporary directory, which is removed when tmp goes out of
  // scope at the end of the test.
  const std::string root = tmp.path().toStdString() + "/TUVO";
  Installation inst;
  ASSERT_TRUE(buildInstallation(root, sampleInstallation(), &inst));
  // Each expected file is checked on its own, and its relative name is streamed into the failure
  // message so that the missing one is named.
  for (const char* f : {"BIN/SYSINI.DBF", "BIN/REG.DBF", "BIN/YEAR.DBF", "2002/TABLIST.DBF", "2002/SLIST.DBF",
                        "2002/MLIST.DBF", "2002/ICODE.DBF", "2002/IVAR.DBF", "2002/CONTROL.DBF",
                        "2002/BETWEEN.DBF", "2002/TABSTAT.DBF", "2002/D10101/D10101.rep",
                        "2002/D10101/D10101._ep", "2002/C20101/C20101.rep"})
    EXPECT_TRUE(std::filesystem::is_regular_file(root + "/" + f)) << f;
  EXPECT_TRUE(std::filesystem::is_directory(root + "/2002/TEMP"));
  // The sample gives D10101 a directory for period 12 and C20101 one for period 4 but none for
  // period 5.
  EXPECT_TRUE(std::filesystem::is_directory(inst.periodDir("D10101", 12)));
  EXPECT_TRUE(std::filesystem::is_directory(inst.periodDir("C20101", 4)));
  EXPECT_FALSE(std::filesystem::exists(inst.periodDir("C20101", 5)));

  // The script opens each table with codepage cp936 and prints four things: the file name, the
  // field names, the record count and the stripped first field of up to three records. The root
  // path is substituted for %1.
  const QString script = QStringLiteral(
      "import dbf\n"
      "def show(p):\n"
      "  t = dbf.Table(p, codepage='cp936'); t.open()\n"
      "  print(p.split('/')[-1], t.field_names, len(t), [str(t[i][0]).strip() for i in range(min(len(t),3))])\n"
      "  t.close()\n"
      "r = '%1'\n"
      "for f in ['2002/TABLIST.DBF', '2002/TABSTAT.DBF', '2002/SLIST.DBF', 'BIN/SYSINI.DBF', 'BIN/REG.DBF']:\n"
      "  show(r + '/' + f)\n").arg(QString::fromStdString(root));
  const QString out = runPython(script);
  // Each expectation is a substring of the whole output, written in Python's list notation.
  // TABLIST holds two records, whose first fields are the two table codes.
  EXPECT_TRUE(out.contains(QStringLiteral(
      "TABLIST.DBF ['ta01', 'ta02', 'ta03', 'ta04', 'ta05', 'ta06'] 2 ['D10101', 'C20101']")))
      << out.toStdString();
  // The TABSTAT check ends at the record count of 16, so none of its values are compared.
  EXPECT_TRUE(out.contains(QStringLiteral(
      "TABSTAT.DBF ['ta01', 'period', 's3', 's4', 's5', 's6', 's7', 's8', 's9'] 16")))
      << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("SLIST.DBF ['sa01', 'sa02', 'sa03', 'h', 'q'] 2")))
      << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("SYSINI.DBF ['sysno', 'year'] 1 ['1']"))) << out.toStdString();
  // The REG check stops inside the field list, so any later fields, the count and the values are
  // not compared.
  EXPECT_TRUE(out.contains(QStringLiteral("REG.DBF ['unitcode', 'unitname', 'level'"))) << out.toStdString();
}

}  // namespace
