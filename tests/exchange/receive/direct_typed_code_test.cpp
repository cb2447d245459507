// The direct-report receive windows under a unit code the operator typed
// over the package's: the package's rows replace the typed unit's rows of
// each store and twin, filed under the typed code, while the rows of the
// package's own code and of every other unit stay; no unit register is
// consulted. A typed code the stores cannot hold is refused.
#include "receiving_site.h"

namespace {

using namespace receivetest;
using Rows = std::vector<std::vector<std::string>>;

constexpr const char* Typed = "130000000";
constexpr const char* Other = "120000000";

struct DirectKind {
  int window;
  package::Kind kind;
  const char* store;
  const char* twin;
  const char* unit;  // the unit-code field of the store's rows
  const char* name;
};
const DirectKind directKinds[] = {{1, package::Kind::baseDirect, "SDC.DBF", "SDC1.DBF", "SA01", "SA02"},
                                  {2, package::Kind::compDirect, "MDC.DBF", "MDC1.DBF", "MA01", "MA02"}};

std::vector<DbfField> storeFields(const DirectKind& k) {
  return {{"PARENT", 'C', 9}, {k.unit, 'C', 9}, {k.name, 'C', 20}, {"LN", 'N', 3}, {"A1", 'N', 12, 2}};
}
std::vector<DbfField> twinFields(const DirectKind& k) { return {{"PARENT", 'C', 9}, {k.unit, 'C', 9}, {"RS", 'N', 6}}; }

// A file's rows, each field trimmed and the fields joined by "|".
std::vector<std::string> rowsOf(const std::string& path) {
  std::vector<std::string> out;
  for (const auto& r : testsupport::readDbf(path)) {
    std::string line;
    for (const auto& v : r.values) line += (line.empty() ? "" : "|") + text::trim(v);
    out.push_back((r.deleted ? "*" : "") + line);
  }
  return out;
}

// Stores of both kinds holding rows of the package's own code, of the code
// the operator types (which other rows of the same unit follow) and of
// another unit.
struct TypedReceive : Receiving {
  TypedReceive() {
    for (const DirectKind& k : directKinds) {
      testsupport::writeDbf(period() + k.store, storeFields(k),
                            Rows{{Sender, "110100001", "OWN", "1", "5"},
                                 {Typed, "130000001", "OLD", "1", "7"},
                                 {Other, "120000001", "OTHER", "1", "9"},
                                 {Typed, "130000002", "OLD", "2", "8"}});
      testsupport::writeDbf(period() + k.twin, twinFields(k),
                            Rows{{Sender, "110100001", "1"}, {Typed, "130000001", "2"}, {Other, "120000001", "3"}});
    }
  }
  // The sender's package of the kind: its store rows and its twin's, under
  // its own code.
  std::string senderPackage(const DirectKind& k) {
    return package(k.kind, {{k.store, storeFields(k),
                             {{Sender, "110100009", "NEW", "1", "11.5"}, {Sender, "110100009", "NEW", "2", "12"}}},
                            {k.twin, twinFields(k), {{Sender, "110100009", "21"}}}});
  }
};

TEST(ReceiveDirectStores, TheTypedCodeTakesThePackagesRowsInPlaceOfItsOwn) {
  TypedReceive site;
  auto untouched = [&site] {
    auto files = filesBelow(site.inst.root);
    for (const DirectKind& k : directKinds) {
      files.erase(site.period() + k.store);
      files.erase(site.period() + k.twin);
    }
    return files;
  };
  const auto before = untouched();
  for (const DirectKind& k : directKinds) {
    SCOPED_TRACE(k.store);
    EXPECT_EQ(site.receive(k.window, site.senderPackage(k), QString::fromLatin1(Typed)), 1);
    EXPECT_EQ(site.seam.lastText(), QStringLiteral("解包成功!"));
    EXPECT_EQ(site.seam.count(SeamEvent::Question), 0);  // a unit no register holds: nothing asked
    EXPECT_EQ(rowsOf(site.period() + k.store),
              (std::vector<std::string>{"110100000|110100001|OWN|1|5.00", "120000000|120000001|OTHER|1|9.00",
                                        "130000000|110100009|NEW|1|11.50", "130000000|110100009|NEW|2|12.00"}));
    EXPECT_EQ(rowsOf(site.period() + k.twin),
              (std::vector<std::string>{"110100000|110100001|1", "120000000|120000001|3", "130000000|110100009|21"}));
  }
  // Registers, unit lists and data files are left alone.
  EXPECT_TRUE(untouched() == before);
}

// PARENT holds nine bytes: a longer code would be cut there, its rows never
// found again by the code typed, and a second receive would add them twice.
TEST(ReceiveDirectStores, ATypedCodeTheStoresCannotHoldIsRefused) {
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"", "单位代码不足9位,请重新书写"},
      {"  1234567", "单位代码不足9位,请重新书写"},
      {"12345678中", "单位代码不合法,不能接收数据!"},
      {"1234567\xe2\x82\xac" "9", "单位代码不合法,不能接收数据!"},  // the euro sign has no GB2312 code
  };
  TypedReceive site;
  for (const DirectKind& k : directKinds) {
    const std::string pak = site.senderPackage(k);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(k.store) + " '" + c.typed + "'");
      site.refused(k.window, pak, c.message, QString::fromUtf8(c.typed));
    }
  }
}

// The nine of the code is the nine bytes PARENT holds: a code of fewer
// characters whose GB2312 bytes fill the field is a whole code, and its rows
// are found again by the next receive under it.
TEST(ReceiveDirectStores, ACodeThatFillsTheNineBytesIsTakenWhateverItsCharacters) {
  TypedReceive site;
  const QString typed = QStringLiteral("单位12345");  // 7 characters, 9 bytes
  const std::string code = gb("单位12345");
  for (const DirectKind& k : directKinds) {
    SCOPED_TRACE(k.store);
    for (int time = 1; time <= 2; ++time) {
      EXPECT_EQ(site.receive(k.window, site.senderPackage(k), typed), 1);
      EXPECT_EQ(site.seam.lastText(), QStringLiteral("解包成功!"));
      EXPECT_EQ(rowsOf(site.period() + k.store),
                (std::vector<std::string>{"110100000|110100001|OWN|1|5.00", "130000000|130000001|OLD|1|7.00",
                                          "120000000|120000001|OTHER|1|9.00", "130000000|130000002|OLD|2|8.00",
                                          code + "|110100009|NEW|1|11.50", code + "|110100009|NEW|2|12.00"}));
    }
  }
}

}  // namespace
