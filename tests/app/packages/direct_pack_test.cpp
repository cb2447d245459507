// The base direct-report package: the store refreshed for the own unit
// before it is packed, SDC/SDC1 as its members under the kind "直报数据包";
// a period whose unit data were emptied sends an empty store.
#include "packages_fixture.h"

#include "app/direct_report/direct_stores.h"
#include "exchange/lzhuf/lzh_code_file.h"
#include "exchange/package/package_reader.h"

namespace packagestest {
namespace {

TEST(DirectPack, BaseStoreRefreshedAndPacked) {
  Shared shared;
  LowerSite low;
  const std::string pak = shared.path("2002BASE.pak");
  auto pack = [&] {
    TCBGrid grid;
    grid.SetDataFile(low.tableList);
    testsupport::whenModal<package::TDataPackForm>([&](package::TDataPackForm* f) {
      EXPECT_EQ(f->inputPath->text(), QStringLiteral("A:\\2002BASE.pak"));
      f->inputPath->setText(QString::fromStdString(pak));
      f->PackButton->click();
    });
    testsupport::whenModal<package::TViewPackForm>([](package::TViewPackForm* v) { v->OKButton->click(); });
    package::ShowBaseDirectPackForm(&grid, [](const std::string& period, const std::string& year, const std::string& unit) {
      zemb::refreshSDCForPack(period, year, unit);
    });
    const std::string image = shared.path("IMAGE");
    EXPECT_EQ(lzhCodeFile(pak, image, 'D'), 1);
    package::PackageReader reader;
    EXPECT_TRUE(reader.open(image));
    EXPECT_EQ(package::kindOfText(reader.trailer().kind), package::Kind::baseDirect);
    std::vector<std::string> names;
    for (const auto& e : reader.entries()) names.push_back(e.memberName);
    return names;
  };
  EXPECT_EQ(pack(), (std::vector<std::string>{"TABLIST.DBF", "SDC.DBF", "SDC1.DBF"}));
  const PeerTable store = peerRead(low.file("SDC.DBF"));
  ASSERT_EQ(store.records.size(), 6u);  // two units of three rows
  for (const auto& r : store.records) EXPECT_EQ(r[0], Lower);

  // Emptied unit data: still offered by its store, which then loses the
  // own unit's rows.
  Code4 s;
  Data4* data = d4open(s, low.file("SDATA.DBF").c_str());
  ASSERT_TRUE(data);
  d4zap(data, 1, d4recCount(data));
  d4close(data);
  EXPECT_EQ(pack(), (std::vector<std::string>{"TABLIST.DBF", "SDC.DBF", "SDC1.DBF"}));
  EXPECT_TRUE(peerRead(low.file("SDC.DBF")).records.empty());
  EXPECT_EQ(low.seam.count(SeamEvent::Information), 0) << low.seam.lastText().toStdString();
}

}  // namespace
}  // namespace packagestest
