// The kernels' column formats come from the current table's definition, the
// upward-report form when asked, without disturbing the lists the table's
// owner has loaded.
#include "tables/definition/table_column_formats.h"

#include "tables/definition/disk_tab.h"
#include "support/rep_writer.h"
#include "support/scripted_seam.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Builds a numeric column in which only the code, the shown decimals and times vary, the fields a
// ColumnFormat carries.
RepColumnDef column(const char* code, std::uint8_t showDec, std::uint32_t times) {
  RepColumnDef c;
  c.code = code;
  c.type = 'N';
  c.width = 14;
  c.dec = 2;
  c.showDec = showDec;
  c.times = times;
  return c;
}

// installTableColumnFormats makes currentColumnFormats read the definition of CurDiskTab. False
// gives the .rep columns, true gives the ._ep ones, and a null table gives none. The owner's rows,
// loaded beforehand, must survive, and its columns must stay unread.
TEST(TableColumnFormats, ComeFromTheCurrentTableAndLeaveItsListsAlone) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString() + "/";
  std::filesystem::create_directories(root + "D10101");
  RepDefinition rep;
  rep.columns = {column("A1", 1, 10), column("A2", 0, 1000)};
  rep.rows = {{"R1", "", 1, 1, 'A', 0}, {"R2", "", 2, 2, 'A', 0}};
  RepDefinition ep;
  ep.columns = {column("B1", 2, 100)};
  ASSERT_TRUE(writeRepFile(root + "D10101/D10101.rep", rep));
  ASSERT_TRUE(writeRepFile(root + "D10101/D10101._ep", ep));

  diskTab owner(nullptr);
  owner.setPath(root);
  owner.setTableRow("D10101", "T", '1', '1', '1', 'A');
  ASSERT_EQ(owner.readRows(), 1);

  installTableColumnFormats();
  // CurDiskTab is a global, so it is reset to null before the third call and left that way.
  CurDiskTab = &owner;
  const std::vector<ColumnFormat> plain = currentColumnFormats(false);
  const std::vector<ColumnFormat> upward = currentColumnFormats(true);
  CurDiskTab = nullptr;
  const std::vector<ColumnFormat> none = currentColumnFormats(false);
  // Clearing the source keeps it from reaching later tests.
  installColumnFormatSource(nullptr);

  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].code, "A1");
  EXPECT_EQ(plain[0].showDec, 1);
  EXPECT_EQ(plain[0].times, 10);
  EXPECT_EQ(plain[1].times, 1000);
  ASSERT_EQ(upward.size(), 1u);
  EXPECT_EQ(upward[0].code, "B1");
  EXPECT_EQ(upward[0].showDec, 2);
  EXPECT_EQ(upward[0].times, 100);
  EXPECT_TRUE(none.empty());
  // The owner's rows stay loaded and its columns unread.
  EXPECT_EQ(owner.repRows.size(), 2u);
  EXPECT_TRUE(owner.repColumns.empty());
}

// No definition file exists under the temporary root, and code is set directly without
// setTableRow. Both the missing file and a null table give an empty list, and the seam takes any
// message.
TEST(TableColumnFormats, AMissingDefinitionGivesNone) {
  ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  QTemporaryDir dir;
  diskTab owner(nullptr);
  owner.setPath(dir.path().toStdString() + "/");
  owner.code = "D10101";
  EXPECT_TRUE(tableColumnFormats(&owner, false).empty());
  EXPECT_TRUE(tableColumnFormats(nullptr, false).empty());
}

}  // namespace
