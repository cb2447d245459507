// Packages the receive windows refuse whole, telling the operator which
// table and period: one whose period file this installation lacks or cannot
// read (standard window), one that gives a direct-report store twice (direct
// window). No question is asked, the package stays shown, no file changes.
#include "receiving_site.h"

#include <functional>

namespace {

using namespace receivetest;

TEST(ReceivePeriodFiles, AMissingOrUnreadablePeriodFileRefusesThePackage) {
  struct Case {
    const char* name;
    std::function<void(const std::string& period)> prepare;
    const char* message;
  } cases[] = {
      {"no data file", [](const std::string&) {}, "本单位没有表D10101第02期的数据文件,不能解包!"},
      {"data file not a table",
       [](const std::string& p) { std::ofstream(p + "MDATA.DBF", std::ios::binary) << "no table here"; },
       "本单位表D10101第02期的MDATA.DBF不能读取,不能解包!"},
      {"data file of one field",
       [](const std::string& p) {
         testsupport::writeDbf(p + "MDATA.DBF", {{"MA01", 'C', 9}}, std::vector<std::vector<std::string>>{});
       },
       "本单位表D10101第02期的MDATA.DBF不能读取,不能解包!"},
      {"no item file",
       [](const std::string& p) {
         testsupport::writeDbf(p + "MDATA.DBF", dataFields, std::vector<std::vector<std::string>>{{Sender, "1", "5"}});
       },
       "本单位没有表D10101第02期的数据文件,不能解包!"},
      {"item file not a table",
       [](const std::string& p) {
         testsupport::writeDbf(p + "MDATA.DBF", dataFields, std::vector<std::vector<std::string>>{});
         std::ofstream(p + "MDATA1.DBF", std::ios::binary) << std::string(40, '\0');
       },
       "本单位表D10101第02期的MDATA1.DBF不能读取,不能解包!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Receiving site;
    const std::string pak = site.package(
        package::Kind::standard,
        {{"MDATA.DBF", {{"LN", 'N', 3}, {"A1", 'N', 12, 2}}, {{"1", "10"}, {"2", "20"}}},
         {"MDATA1.DBF", {{"BZ1", 'C', 10}}, {{"x"}}}});
    // The period keeps its unit list: only the data files are at fault.
    testsupport::writeDbf(site.period() + "MSELE.DBF",
                          {{"MA01", 'C', 9}, {"MA02", 'C', 30}, {"HZ", 'C', 1}, {"STAT", 'C', 1}},
                          std::vector<std::vector<std::string>>{});
    c.prepare(site.period());
    site.refused(0, pak, c.message);
  }
}

// A number wider than the receiving field would be written blank: the
// package does not fit this installation's table.
TEST(ReceivePeriodFiles, ANumberTooWideForItsFieldRefusesThePackage) {
  Receiving site;
  testsupport::writeDbf(site.period() + "MSELE.DBF",
                        {{"MA01", 'C', 9}, {"MA02", 'C', 30}, {"HZ", 'C', 1}, {"STAT", 'C', 1}},
                        std::vector<std::vector<std::string>>{});
  testsupport::writeDbf(site.period() + "MDATA.DBF", {{"MA01", 'C', 9}, {"LN", 'N', 3}, {"A1", 'N', 6, 2}},
                        std::vector<std::vector<std::string>>{});
  site.refused(0,
               site.package(package::Kind::standard,
                            {{"MDATA.DBF", {{"LN", 'N', 3}, {"A1", 'N', 12, 2}}, {{"1", "999.99"}, {"2", "12345.67"}}}}),
               "数据包中表D10101第02期的MDATA.DBF与本单位的表结构不同,不能解包!");
}

// Every member replaces the unit's rows of its store: two members for one
// store would leave the unit's rows in it twice, to be summed twice.
TEST(ReceiveDirectStores, AStoreGivenTwiceIsRefused) {
  Receiving site;
  const std::vector<DbfField> store = {{"PARENT", 'C', 9}, {"SA01", 'C', 9}, {"LN", 'N', 3}, {"A1", 'N', 12, 2}};
  testsupport::writeDbf(site.period() + "SDC.DBF", store,
                        std::vector<std::vector<std::string>>{{"120000000", "120000001", "1", "7"}});
  const std::vector<std::vector<std::string>> rows = {{Sender, "110100001", "1", "5"}};
  for (const char* second : {"SDC.DBF", "sdc.dbf"}) {
    SCOPED_TRACE(second);
    site.refused(1, site.package(package::Kind::baseDirect, {{"SDC.DBF", store, rows}, {second, store, rows}}),
                 (std::string("数据包中表D10101第02期的") + second + "重复出现,原有数据未改变!").c_str());
  }
}

}  // namespace
