// Files written by the engine read by python3-dbf, and files python3-dbf
// writes read by the engine.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "dbf_test_util.h"

namespace {

using dbftest::gb;
using dbftest::TempDir;

// Runs the peer script with the command and the quoted path, with its error output merged in, and
// returns everything it printed, read in 4096-byte pieces. A nonzero exit status fails the test
// and shows that output. If the process cannot be started, the result is empty.
std::string runPeer(const std::string& command, const std::string& path) {
  std::string cmd = std::string(DBF_PEER_PYTHON) + " " + DBF_PEER_SCRIPT + " " + command + " '" + path + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose returns the child's exit status, so a peer that fails is reported here along with
    // what it printed.
    EXPECT_EQ(::pclose(p), 0) << out;
  }
  return out;
}

// A peer's text value as GB2312 bytes.
std::string peerText(const QJsonValue& v) { return *text::encode(v.toString()); }

// The engine creates a seven-field table whose second field name is GB2312 text, appends three
// rows (the third marked deleted), rewrites the first memo, and then checks the peer's JSON view
// of every field and record.
TEST(DbfInterop, FilesTheEngineWritesReadBackByThePeer) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  const std::string xiangmu = gb("项目");
  // The list ends with a null-name entry. The second name points into xiangmu, which must outlive
  // d4create.
  FIELD4INFO fields[] = {{"CODE", 'C', 6, 0}, {xiangmu.c_str(), 'C', 12, 0}, {"AMOUNT", 'N', 12, 2},
                         {"QTY", 'N', 5, 0},  {"DAY", 'D', 8, 0},            {"OK", 'L', 1, 0},
                         {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  Data4* d = d4create(code, dir.file("OUT.DBF").c_str(), fields);
  ASSERT_NE(d, nullptr);
  const std::string longMemo = [] {
    std::string s;
    for (int i = 0; i < 150; ++i) s += gb("长");  // 300 bytes: several 64-byte blocks
    return s + "end";
  }();
  struct Row {
    std::string code, name;
    double amount;
    int qty;
    std::string day;
    const char* ok;
    std::string memo;
    bool deleted;
  };
  // The second row has an empty date and an empty memo. The third row is the deleted one and
  // carries the long memo.
  const std::vector<Row> rows = {
      {"A01", gb("北京市"), 1234.5, 7, "20240131", "T", gb("第一行备注"), false},
      {"A02", "Shanghai", -0.25, -3, "", "F", "", false},
      {"A03", gb("天津"), 0, 0, "19991231", "T", longMemo, true},
  };
  for (const Row& r : rows) {
    // d4blank clears whatever appendStart carried over from the previous record. The second field
    // is set by position because its name is GB bytes. The deletion mark is set before d4append,
    // so it goes out with the record.
    ASSERT_EQ(d4appendStart(d, 0), 0);
    d4blank(d);
    d4field(d, "CODE")->assign(r.code);
    d4fieldJ(d, 2)->assign(r.name);
    d4field(d, "AMOUNT")->assignDouble(r.amount);
    d4field(d, "QTY")->assignDouble(r.qty);
    d4field(d, "DAY")->assign(r.day);
    d4field(d, "OK")->assign(r.ok);
    Field4memo(*d, "NOTE").assign(r.memo);
    if (r.deleted) d4delete(d);
    ASSERT_EQ(d4append(d), 0);
  }
  // A memo rewritten longer than its blocks moves; the other memos stay readable.
  d4go(d, 1);
  Field4memo(*d, "NOTE").assign(gb("第一行备注") + std::string(200, '+'));
  d4close(d);

  QJsonParseError err{};
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(runPeer("read", dir.file("OUT.DBF"))), &err);
  ASSERT_EQ(err.error, QJsonParseError::NoError);
  QJsonObject o = doc.object();
  EXPECT_EQ(o["count"].toInt(), 3);
  EXPECT_EQ(o["codepage"].toString(), "cp936");
  QJsonArray f = o["fields"].toArray();
  ASSERT_EQ(f.size(), 7);
  const char* types[] = {"C", "C", "N", "N", "D", "L", "M"};
  const int lens[] = {6, 12, 12, 5, 8, 1, 10};
  for (int j = 0; j < 7; ++j) {
    SCOPED_TRACE(j);
    // Each field comes back as [name, type, length, decimals]. The name is compared as GB2312
    // bytes, with field 1 checked against the GB name rather than fields[1].name.
    EXPECT_EQ(peerText(f[j].toArray()[0]), j == 1 ? xiangmu : std::string(fields[j].name));
    EXPECT_EQ(f[j].toArray()[1].toString().toStdString(), types[j]);
    EXPECT_EQ(f[j].toArray()[2].toInt(), lens[j]);
  }
  EXPECT_EQ(f[2].toArray()[3].toInt(), 2);
  QJsonArray recs = o["records"].toArray();
  ASSERT_EQ(recs.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Row& r = rows[std::size_t(i)];
    QJsonObject rec = recs[i].toObject();
    QJsonArray v = rec["values"].toArray();
    EXPECT_EQ(rec["deleted"].toBool(), r.deleted);
    // The peer returns character fields with their trailing blanks, so the expected text is padded
    // to the field widths 6 and 12.
    EXPECT_EQ(peerText(v[0]), text::padRight(r.code, 6));
    EXPECT_EQ(peerText(v[1]), text::padRight(r.name, 12));
    EXPECT_DOUBLE_EQ(v[2].toDouble(), r.amount);
    EXPECT_EQ(v[3].toInt(), r.qty);
    // The peer reports a blank date as null, not as an empty string.
    if (r.day.empty()) {
      EXPECT_TRUE(v[4].isNull());
    } else {
      EXPECT_EQ(v[4].toString().toStdString(), r.day);
    }
    EXPECT_EQ(v[5].toBool(), std::string(r.ok) == "T");
    EXPECT_EQ(peerText(v[6]), i == 0 ? gb("第一行备注") + std::string(200, '+') : r.memo);
  }
}

// The peer writes a four-record table with the fourth record deleted. The engine must read its
// fields and records, then write into the file so the peer can read the changes.
TEST(DbfInterop, FilesThePeerWritesReadByTheEngine) {
  TempDir dir;
  const std::string path = dir.file("peer.dbf");
  runPeer("write", path);
  Code4 code;
  dbftest::quiet(code);
  Data4* d = d4open(code, path.c_str());
  ASSERT_NE(d, nullptr) << code.errorCode;
  ASSERT_EQ(d4numFields(d), 7);
  const char* names[] = {"CODE", "NAME", "AMOUNT", "QTY", "DAY", "OK", "NOTE"};
  const char types[] = {'C', 'C', 'N', 'N', 'D', 'L', 'M'};
  // d4fieldJ counts fields from 1, while the expectation arrays count from 0.
  for (int j = 1; j <= 7; ++j) {
    EXPECT_STREQ(f4name(d4fieldJ(d, j)), names[j - 1]);
    EXPECT_EQ(f4type(d4fieldJ(d, j)), types[j - 1]);
  }
  EXPECT_EQ(f4len(d4fieldJ(d, 3)), 12);
  EXPECT_EQ(f4decimals(d4fieldJ(d, 3)), 2);
  ASSERT_EQ(d4recCount(d), 4);

  std::string longMemo;
  for (int i = 0; i < 200; ++i) longMemo += gb("长备注");
  struct Expect {
    std::string code, name;
    double amount;
    int qty;
    std::string day;
    bool ok;
    std::string memo;
    bool deleted;
  };
  // A blank date reads through str() as eight spaces. A04 is deleted but is still visited by
  // d4top/d4skip, so four records are expected.
  const std::vector<Expect> want = {
      {"A01", gb("北京市"), 1234.5, 7, "20240131", true, gb("第一行备注"), false},
      {"A02", "Shanghai", -0.25, -3, "        ", false, "", false},
      {"A03", gb("天津"), 0, 0, "19991231", false, longMemo, false},
      {"A04", "gone", 1, 1, "20000229", true, "x", true},
  };
  int i = 0;
  // The loop stops at the first nonzero code from d4top or d4skip. i counts the records visited.
  for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1), ++i) {
    SCOPED_TRACE(i);
    const Expect& e = want[std::size_t(i)];
    EXPECT_EQ(d4field(d, "CODE")->str(), text::padRight(e.code, 6));
    EXPECT_EQ(d4field(d, "NAME")->str(), text::padRight(e.name, 12));
    EXPECT_DOUBLE_EQ(d4field(d, "AMOUNT")->getDouble(), e.amount);
    EXPECT_EQ(d4field(d, "QTY")->getLong(), e.qty);
    EXPECT_EQ(d4field(d, "DAY")->str(), e.day);
    EXPECT_EQ(d4field(d, "OK")->isTrue(), e.ok);
    EXPECT_EQ(Field4memo(*d, "NOTE").str(), e.memo);
    EXPECT_EQ(d4deleted(d) != 0, e.deleted);
  }
  EXPECT_EQ(i, 4);
  EXPECT_EQ(code.errorCode, 0);

  // The engine writes into the peer's file and the peer reads the change
  // (its memo block size and header length are kept).
  d4go(d, 2);
  d4field(d, "NAME")->assign(gb("广州"));
  Field4memo(*d, "NOTE").assign(gb("新备注"));
  // Appending moves off record 2, whose new name and memo must be written at that point. The new
  // record gets only CODE before d4close writes it.
  d4appendBlank(d);
  d4field(d, "CODE")->assign("A05");
  d4close(d);
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(runPeer("read", path)));
  QJsonArray recs = doc.object()["records"].toArray();
  ASSERT_EQ(recs.size(), 5);
  // recs is 0-based, so recs[1] is record 2. recs[2] still holding longMemo shows that rewriting
  // its neighbour's memo left it intact.
  EXPECT_EQ(peerText(recs[1].toObject()["values"].toArray()[1]), text::padRight(gb("广州"), 12));
  EXPECT_EQ(peerText(recs[1].toObject()["values"].toArray()[6]), gb("新备注"));
  EXPECT_EQ(peerText(recs[2].toObject()["values"].toArray()[6]), longMemo);
  EXPECT_EQ(peerText(recs[4].toObject()["values"].toArray()[0]), "A05   ");
}

}  // namespace
