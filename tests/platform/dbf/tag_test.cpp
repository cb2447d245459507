#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "dbf_test_util.h"

namespace {

using dbftest::TempDir;
using Rows = std::vector<std::pair<std::string, double>>;
using Names = std::vector<std::string>;

const TAG4INFO kEnd = {nullptr, nullptr, nullptr, 0, 0};

// Rows with repeated codes, out of order: record numbers 1..6.
const Rows kRows = {{"B", 3}, {"A", -1}, {"C", 0}, {"A", 10}, {"B", -2.5}, {"A", 0.5}};

struct TagFixture {
  TempDir dir;
  Code4 code;
  Data4* d = nullptr;
  explicit TagFixture(const Rows& rows = kRows) {
    dbftest::quiet(code);
    d = dbftest::codesTable(code, dir.file("TAGS.DBF"), rows);
  }
  Index4* index(std::vector<TAG4INFO> tags) {
    tags.push_back(kEnd);
    return i4create(d, nullptr, tags.data());
  }
  void select(const char* name) { d4tagSelect(d, Tag4(*d, name)); }
};

TEST(DbfTags, OrderDuplicatesAndDirection) {
  struct Case {
    const char* why;
    TAG4INFO tag;
    std::vector<long> order;
  };
  const std::vector<Case> cases = {
      {"text key, equal keys in record order", {"BYCODE", "CODE", nullptr, 0, 0}, {2, 4, 6, 1, 5, 3}},
      {"numeric key: negative below zero below positive", {"BYVAL", "VALUE", nullptr, 0, 0}, {5, 2, 3, 6, 1, 4}},
      {"descending text key", {"DOWN", "CODE", nullptr, 0, r4descending}, {3, 1, 5, 2, 4, 6}},
      {"unique: the first record of each key", {"UNIQ", "CODE", nullptr, r4unique, 0}, {2, 1, 3}},
      {"concatenated text fields", {"TWO", "CODE+NAME", nullptr, 0, 0}, {2, 4, 6, 1, 5, 3}},
      {"built-in filter", {"SOME", "CODE", "CODE=='A' .OR. CODE = 'C'", 0, 0}, {2, 4, 6, 3}},
      {"negated filter in parentheses", {"NOTA", "VALUE", ".NOT. (CODE=='A')", 0, 0}, {5, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TagFixture fx;
    ASSERT_NE(fx.index({c.tag}), nullptr);
    EXPECT_EQ(dbftest::walkRecNos(fx.d), (std::vector<long>{1, 2, 3, 4, 5, 6})) << "no tag selected: record order";
    fx.select(c.tag.name);
    EXPECT_EQ(dbftest::walkRecNos(fx.d), c.order);
    // The same order backwards from the bottom.
    std::vector<long> back;
    for (int rc = d4bottom(fx.d); rc == 0; rc = d4skip(fx.d, -1)) back.push_back(d4recNo(fx.d));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, c.order);
    EXPECT_EQ(d4skip(fx.d, -1), r4bof);
    EXPECT_EQ(d4recNo(fx.d), c.order.front());
    EXPECT_EQ(d4recCount(fx.d), 6) << "the count stays physical";
  }
}

// Keys sharing long prefixes (past the twelve bytes a build sorts on first),
// differing in bytes above 0x7F and repeated: the order is byte order of the
// whole key, then record number; reversed keys for a descending tag.
TEST(DbfTags, LongKeysWithSharedPrefixesSortByTheWholeKey) {
  TempDir dir;
  Code4 code;
  dbftest::quiet(code);
  const FIELD4INFO fields[] = {{"KEY", 'C', 20, 0}, {"TAIL", 'C', 3, 0}, {nullptr, 0, 0, 0}};
  Data4* d = d4create(code, dir.file("LONG.DBF").c_str(), fields);
  std::mt19937 rng(3);
  std::vector<std::string> keys;
  const std::string prefixes[] = {"PREFIX-SHARED", "PREFIX-SHARE", "", "\xB1\xED"};
  for (int r = 0; r < 3000; ++r) {
    std::string k = prefixes[rng() % 4] + std::to_string(rng() % 400);
    k += std::string(1, static_cast<char>(0x80 + rng() % 4));
    k.resize(20, ' ');
    keys.push_back(k);
    d4appendStart(d, 0);
    d4blank(d);
    std::memcpy(d4record(d) + 1, k.data(), k.size());
    d4fieldJ(d, 2)->assign(std::to_string(r % 7));
    d4append(d);
  }
  for (int descending : {0, r4descending}) {
    for (const char* expr : {"KEY", "KEY+TAIL"}) {
      SCOPED_TRACE(std::string(expr) + (descending ? " descending" : ""));
      const bool withTail = std::string(expr) == "KEY+TAIL";
      std::vector<long> want(keys.size());
      for (std::size_t i = 0; i < want.size(); ++i) want[i] = long(i + 1);
      auto keyOf = [&](long r) {
        std::string k = keys[std::size_t(r - 1)];
        if (withTail) {
          std::string t = std::to_string((r - 1) % 7);
          k += t + std::string(3 - t.size(), ' ');
        }
        return k;
      };
      std::stable_sort(want.begin(), want.end(), [&](long a, long b) {
        const int c = std::memcmp(keyOf(a).data(), keyOf(b).data(), keyOf(a).size());
        return descending ? c > 0 : c < 0;
      });
      const TAG4INFO tags[] = {{"LONG", expr, nullptr, 0, descending}, kEnd};
      Index4* index = i4create(d, nullptr, tags);
      ASSERT_NE(index, nullptr);
      d4tagSelect(d, Tag4(*d, "LONG"));
      EXPECT_EQ(dbftest::walkRecNos(d), want);
      d4tagSelect(d, static_cast<Tag4*>(nullptr));
      i4close(index);
    }
  }
  d4close(d);
}

TEST(DbfTags, FilterHidesRecordsFromTopBottomAndSkip) {
  TagFixture fx({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
  ASSERT_NE(fx.index({{"MID", "CODE", "CODE=='B' .OR. CODE=='C'", 0, 0}}), nullptr);
  fx.select("MID");
  EXPECT_EQ(d4top(fx.d), 0);
  EXPECT_EQ(d4recNo(fx.d), 2);
  EXPECT_EQ(d4bottom(fx.d), 0);
  EXPECT_EQ(d4recNo(fx.d), 3);
  EXPECT_EQ(d4skip(fx.d, 1), r4eof);
  EXPECT_EQ(d4recNo(fx.d), 5) << "count + 1";
  // From a hidden record (reached with d4go) skipping goes to its neighbours in key order.
  ASSERT_EQ(d4go(fx.d, 1), 0);
  EXPECT_EQ(d4skip(fx.d, 1), 0);
  EXPECT_EQ(d4recNo(fx.d), 2);
  ASSERT_EQ(d4go(fx.d, 4), 0);
  EXPECT_EQ(d4skip(fx.d, -1), 0);
  EXPECT_EQ(d4recNo(fx.d), 3);

  // A filter given as a callback.
  Tag4 tag(*fx.d, "MID");
  ASSERT_EQ(tag.setFilter([](Data4& d) { return d4field(&d, "VALUE")->getDouble() > 2; }), 0);
  EXPECT_EQ(dbftest::walk(fx.d), (Names{"C", "D"}));

  // A record whose write makes it fail the filter leaves the tag.
  d4top(fx.d);
  d4field(fx.d, "VALUE")->assignDouble(0);
  d4skip(fx.d, 1);
  EXPECT_EQ(dbftest::walk(fx.d), (Names{"D"}));
  // Every record hidden: top and bottom are at the end.
  d4top(fx.d);
  d4field(fx.d, "VALUE")->assignDouble(0);
  d4flush(fx.d);
  EXPECT_EQ(d4top(fx.d), r4eof);
  EXPECT_EQ(d4bottom(fx.d), r4eof);
}

TEST(DbfTags, SeekPadsTheTextAndFindsExactKeys) {
  TagFixture fx;
  ASSERT_NE(fx.index({{"BYCODE", "CODE", nullptr, 0, 0}, {"BYVAL", "VALUE", nullptr, 0, 0}}), nullptr);
  struct Case {
    const char* tag;
    const char* sought;
    int rc;
    long recNo;
  };
  const Case cases[] = {
      {"BYCODE", "A", 0, 2},           // first of the duplicates
      {"BYCODE", "A     ", 0, 2},
      {"BYCODE", "B", 0, 1},
      {"BYCODE", "AA", r4after, 1},    // not found: on the next greater key
      {"BYCODE", "", r4after, 2},
      {"BYCODE", "Z", r4eof, 7},
      {"BYCODE", "C      TOO LONG", 0, 3},
      {"BYVAL", "-1", 0, 2},
      {"BYVAL", "-2.5", 0, 5},
      {"BYVAL", "0", 0, 3},
      {"BYVAL", "0.7", r4after, 1},
      {"BYVAL", "11", r4eof, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " '" + c.sought + "'");
    fx.select(c.tag);
    EXPECT_EQ(d4seek(fx.d, c.sought), c.rc);
    EXPECT_EQ(d4recNo(fx.d), c.recNo);
  }
  fx.select("BYVAL");
  EXPECT_EQ(d4seekDouble(fx.d, 10), 0);
  EXPECT_EQ(d4recNo(fx.d), 4);
  // After a seek the walk goes on in the tag's order.
  fx.select("BYCODE");
  ASSERT_EQ(d4seek(fx.d, "B"), 0);
  EXPECT_EQ(d4skip(fx.d, 1), 0);
  EXPECT_EQ(d4recNo(fx.d), 5);
}

TEST(DbfTags, WritesKeepOpenTagsInOrder) {
  TagFixture fx;
  ASSERT_NE(fx.index({{"BYCODE", "CODE", nullptr, 0, 0}}), nullptr);
  fx.select("BYCODE");
  ASSERT_EQ(d4seek(fx.d, "C"), 0);
  d4field(fx.d, "CODE")->assign("0");  // record 3 moves to the front
  EXPECT_EQ(d4skip(fx.d, 1), 0) << "the skip starts from the record's new place";
  EXPECT_EQ(d4recNo(fx.d), 2);
  d4appendStart(fx.d, 0);
  d4blank(fx.d);
  d4field(fx.d, "CODE")->assign("AB");
  d4append(fx.d);
  EXPECT_EQ(d4recNo(fx.d), 7);
  EXPECT_EQ(dbftest::walkRecNos(fx.d), (std::vector<long>{3, 2, 4, 6, 7, 1, 5}));
  EXPECT_EQ(d4seek(fx.d, "AB"), 0);
  EXPECT_EQ(d4recNo(fx.d), 7);
}

// The order's count and its positions, answered without moving, agree with
// a walk: filters hide records, deleted records stay, a unique tag keeps one
// record a key, and a pending change is written first as a move writes it.
TEST(DbfTags, OrderCountAndPositionsAgreeWithAWalk) {
  TagFixture fx;
  ASSERT_NE(fx.index({{"NOTB", "CODE", "CODE<>'B'", 0, r4descending},
                      {"ONEEACH", "CODE", nullptr, r4unique, 0},
                      {"BIG", "VALUE", "VALUE>0", 0, 0}}),
            nullptr);
  for (long rec : {2, 3, 6}) {  // A, C and A deleted: skipping still visits them
    d4go(fx.d, rec);
    d4delete(fx.d);
  }
  auto check = [&](const char* tag, double pendingValue = 0) {
    SCOPED_TRACE(tag ? tag : "record order");
    if (tag) fx.select(tag);
    else d4tagSelect(fx.d, nullptr);
    d4go(fx.d, 5);
    if (pendingValue != 0) d4field(fx.d, "VALUE")->assignDouble(pendingValue);
    const long count = d4orderCount(fx.d);
    std::vector<long> named;
    for (long pos = 0;; ++pos) {
      const long rec = d4orderRecNo(fx.d, pos);
      if (rec == -1) break;
      named.push_back(rec);
    }
    EXPECT_EQ(d4recNo(fx.d), 5) << "the file does not move";
    EXPECT_EQ(d4orderRecNo(fx.d, -1), -1);
    const std::vector<long> walked = dbftest::walkRecNos(fx.d);
    EXPECT_EQ(count, static_cast<long>(walked.size()));
    EXPECT_EQ(named, walked);
    // Each record of a walk names its own position; a record the tag leaves
    // out has none.
    long pos = 0;
    for (int rc = d4top(fx.d); rc == 0; rc = d4skip(fx.d, 1)) EXPECT_EQ(d4orderPosition(fx.d), pos++);
    for (long rec = 1; rec <= d4recCount(fx.d); ++rec) {
      d4go(fx.d, rec);
      const long at = d4orderPosition(fx.d);
      EXPECT_EQ(at >= 0 ? d4orderRecNo(fx.d, at) : -1L,
                std::find(walked.begin(), walked.end(), rec) != walked.end() ? rec : -1L);
    }
    return count;
  };
  EXPECT_EQ(check("NOTB"), 4);
  EXPECT_EQ(check("ONEEACH"), 3);
  EXPECT_EQ(check("BIG"), 3);
  EXPECT_EQ(check("BIG", 7), 4);  // record 5's pending change brings it into the tag
  EXPECT_EQ(check(nullptr), 6);

  // A record being appended is no place to count from.
  d4appendStart(fx.d, 0);
  EXPECT_LT(d4orderCount(fx.d), 0);
  EXPECT_LT(d4orderRecNo(fx.d, 0), -1);
}

TEST(DbfTags, PackAndZapRebuildOpenTags) {
  struct Case {
    const char* why;
    std::function<void(Data4*)> change;
    Names inTagOrder;
    long count;
  };
  const std::vector<Case> cases = {
      {"pack removes marked records",
       [](Data4* d) {
         d4go(d, 2);
         d4delete(d);
         d4go(d, 6);
         d4delete(d);
         d4go(d, 3);
         d4delete(d);  // the current record, not yet written
         EXPECT_EQ(d4pack(d), 0);
       },
       {"A", "B", "B"},
       3},
      {"pack without marks changes nothing", [](Data4* d) { EXPECT_EQ(d4pack(d), 0); },
       {"A", "A", "A", "B", "B", "C"}, 6},
      {"zap a middle range", [](Data4* d) { EXPECT_EQ(d4zap(d, 2, 4), 0); }, {"A", "B", "B"}, 3},
      {"zap clamps its range", [](Data4* d) { EXPECT_EQ(d4zap(d, -5, 2000000000), 0); }, {}, 0},
      {"zap of an empty range", [](Data4* d) { EXPECT_EQ(d4zap(d, 5, 4), 0); },
       {"A", "A", "A", "B", "B", "C"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TagFixture fx;
    ASSERT_NE(fx.index({{"BYCODE", "CODE", nullptr, 0, 0}}), nullptr);
    fx.select("BYCODE");
    c.change(fx.d);
    EXPECT_EQ(d4recCount(fx.d), c.count);
    EXPECT_EQ(dbftest::walk(fx.d), c.inTagOrder);
    // Seeks use the rebuilt keys (record numbers changed).
    if (c.count > 0) {
      EXPECT_EQ(d4seek(fx.d, c.inTagOrder.back().c_str()), 0);
      EXPECT_EQ(text::trim(d4field(fx.d, "CODE")->str()), c.inTagOrder.back());
    }
    d4close(fx.d);
    // The file on disk agrees, and no temporary file is left behind.
    Code4 other;
    Data4* r = d4open(other, fx.dir.file("TAGS.DBF").c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(d4recCount(r), c.count);
    EXPECT_EQ(fx.dir.entries().size(), 1u);
    std::string bytes = dbftest::readFile(fx.dir.file("TAGS.DBF"));
    EXPECT_EQ(bytes.size(), 32 + 3 * 32 + 1 + std::size_t(c.count) * 27 + 1);
    d4close(r);
  }
}

TEST(DbfTags, IndexCloseOpenAndTagNames) {
  TagFixture fx;
  Index4* index = fx.index({{"BYCODE", "CODE", nullptr, 0, 0}, {"BYVAL", "VALUE", nullptr, 0, 0}});
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(d4index(fx.d), index);
  Tag4 t;
  EXPECT_EQ(t.init(*fx.d, "byval"), 0);
  EXPECT_STREQ(t.alias(), "BYVAL");
  EXPECT_EQ(t.keyLength(), 8);
  EXPECT_EQ(t.keyType(), 'N');
  EXPECT_EQ(t.init(*fx.d, "NOSUCH"), dbf::kErrTagName);
  EXPECT_FALSE(t.isValid());
  EXPECT_EQ(fx.code.errorCode, dbf::kErrTagName);
  error4set(&fx.code, 0);
  fx.select("BYVAL");
  EXPECT_EQ(d4tagSelected(fx.d).alias(), std::string("BYVAL"));
  EXPECT_EQ(i4close(index), 0);
  EXPECT_FALSE(d4tagSelected(fx.d).isValid());
  EXPECT_EQ(dbftest::walkRecNos(fx.d), (std::vector<long>{1, 2, 3, 4, 5, 6})) << "back to record order";
  // A change made while the index was closed is seen when it is opened again.
  d4go(fx.d, 1);
  d4field(fx.d, "CODE")->assign("0");
  Index4* again = i4open(fx.d);
  ASSERT_NE(again, nullptr);
  fx.select("BYCODE");
  EXPECT_EQ(dbftest::walkRecNos(fx.d), (std::vector<long>{1, 2, 4, 6, 5, 3}));
  // An index that was never created is not there.
  EXPECT_EQ(i4open(fx.d, "OTHER"), nullptr);
  EXPECT_EQ(fx.code.errorCode, dbf::kErrIndex);
}

TEST(DbfTags, KeyAndFilterErrorsAreRefused) {
  TagFixture fx;
  const TAG4INFO bad[] = {
      {"T", "NOFIELD", nullptr, 0, 0},
      {"T", "CODE+VALUE", nullptr, 0, 0},          // the built-in engine joins text fields only
      {"T", "CODE", "CODE=='A' .AND.", 0, 0},
      {"T", "CODE", "NOFIELD=='A'", 0, 0},
  };
  for (const TAG4INFO& t : bad) {
    SCOPED_TRACE(std::string(t.expression) + " / " + (t.filter ? t.filter : ""));
    error4set(&fx.code, 0);
    EXPECT_EQ(fx.index({t}), nullptr);
    EXPECT_LT(fx.code.errorCode, 0);
  }
  // While the error code is negative every compile refuses.
  EXPECT_EQ(fx.index({{"T", "CODE", nullptr, 0, 0}}), nullptr);
  error4set(&fx.code, 0);
  EXPECT_NE(fx.index({{"T", "CODE", nullptr, 0, 0}}), nullptr);
}

// The formula engine plugs in through this interface.
TEST(DbfTags, AnInstalledExpressionEngineComputesKeys) {
  struct Reversed : dbf::KeyEvaluator {
    Data4* d;
    explicit Reversed(Data4* data) : d(data) {}
    char type() const override { return 'C'; }
    int length() const override { return 6; }
    int evaluate(std::string& key) override {
      key = d4field(d, "CODE")->str();
      for (char& c : key) c = static_cast<char>(255 - static_cast<unsigned char>(c));
      return 6;
    }
  };
  struct Engine : dbf::ExpressionEngine {
    int compiled = 0;
    std::unique_ptr<dbf::KeyEvaluator> compileKey(Data4& d, std::string_view) override {
      ++compiled;
      return std::make_unique<Reversed>(&d);
    }
    std::unique_ptr<dbf::FilterEvaluator> compileFilter(Data4&, std::string_view) override { return nullptr; }
  } engine;
  TagFixture fx;
  fx.code.expressions = &engine;
  ASSERT_NE(fx.index({{"REV", "REVERSED(CODE)", nullptr, 0, 0}}), nullptr);
  EXPECT_EQ(engine.compiled, 1);
  fx.select("REV");
  EXPECT_EQ(dbftest::walk(fx.d), (Names{"C", "B", "B", "A", "A", "A"}));
}

}  // namespace

namespace {

// Every record number of a tag in its order, read by position.
std::vector<long> tagOrder(Data4* d, const char* name) {
  d4tagSelect(d, Tag4(*d, name));
  std::vector<long> out;
  for (long i = 0, n = d4orderCount(d); i < n; ++i) out.push_back(d4orderRecNo(d, i));
  return out;
}

TEST(DbfTags, AfterManyAppendsAndKeyChangesTagsEqualTagsBuiltFromScratch) {
  // Few distinct codes at times, so that unique tags keep changing which
  // record stands for a code, and many at others, so that codes come and go;
  // values decide a filter, so records leave and enter.
  TagFixture fx({{"K05", 1}});
  ASSERT_NE(fx.index({{"PLAIN", "CODE", nullptr, 0, 0},
                      {"UNIQ", "CODE", nullptr, r4unique, 0},
                      {"UNIQDOWN", "CODE", nullptr, r4unique, r4descending},
                      {"UNIQSOME", "CODE", "CODE=='K01' .OR. CODE=='K03' .OR. CODE=='K07'", r4unique, 0},
                      {"BYVAL", "VALUE", nullptr, 0, r4descending}}),
            nullptr);
  const char* names[] = {"PLAIN", "UNIQ", "UNIQDOWN", "UNIQSOME", "BYVAL"};
  std::mt19937 rng(17);
  auto randomCode = [&] {
    char code[8];
    std::snprintf(code, sizeof code, "K%02d", static_cast<int>(rng() % (rng() % 2 ? 9 : 80)));
    return std::string(code);
  };
  for (int step = 0; step < 2000; ++step) {
    const long count = d4recCount(fx.d);
    d4tagSelect(fx.d, Tag4(*fx.d, names[rng() % 5]));
    if (rng() % 3 == 0) {
      ASSERT_EQ(d4appendStart(fx.d, 0), 0);
      d4blank(fx.d);
      d4fieldJ(fx.d, 1)->assign(randomCode());
      d4fieldJ(fx.d, 3)->assignDouble(static_cast<double>(rng() % 50) - 25);
      ASSERT_EQ(d4append(fx.d), 0);
    } else {
      ASSERT_EQ(d4go(fx.d, 1 + static_cast<long>(rng() % count)), 0);
      if (rng() % 4) d4fieldJ(fx.d, 1)->assign(randomCode());
      if (rng() % 2) d4fieldJ(fx.d, 3)->assignDouble(static_cast<double>(rng() % 50) - 25);
      // Written by a move along the tag, or by a flush.
      if (rng() % 2) d4skip(fx.d, 1);
      else ASSERT_EQ(d4flush(fx.d), 0);
    }
    if (step % 50 != 49) continue;
    std::vector<std::vector<long>> kept;
    for (const char* n : names) kept.push_back(tagOrder(fx.d, n));
    ASSERT_EQ(i4reindex(d4index(fx.d)), 0);
    for (int t = 0; t < 5; ++t) ASSERT_EQ(kept[t], tagOrder(fx.d, names[t])) << names[t] << " after step " << step;
    // Skipping through the tag visits the same order.
    for (const char* n : names) {
      d4tagSelect(fx.d, Tag4(*fx.d, n));
      EXPECT_EQ(dbftest::walkRecNos(fx.d), tagOrder(fx.d, n)) << n;
    }
  }
}

}  // namespace
