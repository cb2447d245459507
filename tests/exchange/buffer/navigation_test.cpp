// Moving over records, bookmarks, editing records in place, Locate, Sort and
// the comma-separated text forms.
#include "exchange/buffer/mw_buffer.h"

#include <gtest/gtest.h>

using exchange::MWBufferException;
using exchange::TMWBuffer;

namespace {

std::string message(const std::function<void()>& f) {
  try {
    f();
  } catch (const MWBufferException& e) {
    return e.what();
  }
  return "(no exception)";
}

// Records "k<i>" with a second field v<i>.
TMWBuffer threeRecords() {
  TMWBuffer b;
  b.WriteFields(true, {"b", "2"});
  b.WriteFields(true, {"c", "3"});
  b.WriteFields(true, {"a", "1"});
  b.First();
  return b;
}

std::vector<std::string> column(TMWBuffer& b, int field) {
  std::vector<std::string> out;
  for (b.First(); !b.GetEof(); b.Next()) out.push_back(b.GetFields(field));
  return out;
}

using Col = std::vector<std::string>;

}  // namespace

TEST(MWBufferNavigation, ForwardBackwardAndCounts) {
  TMWBuffer b = threeRecords();
  EXPECT_EQ(b.GetRecordCount(), 3);
  EXPECT_EQ(b.GetFieldCount(), 2);
  EXPECT_TRUE(b.GetBof());
  EXPECT_EQ(column(b, 0), (Col{"b", "c", "a"}));  // each record read once
  b.Last();
  EXPECT_TRUE(b.GetEof());
  EXPECT_EQ(b.GetFields(0), "a");
  b.Prior();
  EXPECT_EQ(b.GetFields(0), "c");
  b.Prior();
  EXPECT_EQ(b.GetFields(0), "b");
  b.Prior();
  EXPECT_TRUE(b.GetBof());
  EXPECT_EQ(b.GetFields(0), "b");
  EXPECT_TRUE(b.IsValidFields(1));
  EXPECT_FALSE(b.IsValidFields(2));
}

// Bytes behind the end mark are never records: moving on from the end mark
// of an answer without records stays there, and nothing can be copied.
TEST(MWBufferNavigation, NextStaysOnTheEndMarkOfAnAnswerWithoutRecords) {
  TMWBuffer b;
  b.LoadData("\x7F\x12\x14\x14" "junk\x12\x14\x14");
  const auto end = b.Tell();
  b.Next();
  EXPECT_TRUE(b.GetEof());
  EXPECT_EQ(b.Tell(), end);
  EXPECT_EQ(b.GetFieldCount(), 0);
  TMWBuffer copy;
  EXPECT_EQ(message([&] { copy.AppendRecord(b); }), "No current record");
  EXPECT_EQ(copy.GetRecordCount(), 0);
}

TEST(MWBufferNavigation, BookmarksAndSeekLimits) {
  TMWBuffer b = threeRecords();
  b.Next();
  const auto mark = b.GetBookmark();
  b.Next();
  b.GotoBookmark(mark);
  EXPECT_EQ(b.GetFields(0), "c");
  EXPECT_EQ(message([&] { b.Seek(1); }), "TMWBuffer.Seek before first record");
  EXPECT_EQ(message([&] { b.Seek(b.DataLength()); }), "TMWBuffer.Seek after last record");
}

TEST(MWBufferNavigation, DeleteKeepsAValidBuffer) {
  TMWBuffer b = threeRecords();
  b.Next();
  b.Delete();  // the middle one: the next takes its place
  EXPECT_EQ(b.GetFields(0), "a");
  b.Delete();  // the last one: the previous becomes current
  EXPECT_EQ(b.GetFields(0), "b");
  b.Delete();  // the only one: the buffer is empty
  EXPECT_EQ(std::string(b.Payload()), "\x7F\x12\x14\x14\x14");
  EXPECT_EQ(message([&] { b.Delete(); }), "No current record");
  TMWBuffer again;
  again.LoadData(b.Payload());  // still well-formed
  EXPECT_EQ(again.GetRecordCount(), 0);
}

TEST(MWBufferNavigation, SetFieldsReplacesInPlace) {
  TMWBuffer b = threeRecords();
  b.Next();
  b.SetFields(0, std::string(2000, 'z') + "\n");  // grows the block
  b.SetFields(1, "");
  EXPECT_EQ(message([&] { b.SetFields(2, "x"); }), "Invalid field index (non existant field)");
  EXPECT_EQ(message([&] { b.SetFields(-1, "x"); }), "Invalid field index");
  TMWBuffer r;
  r.LoadData(b.Payload());
  r.Next();
  EXPECT_EQ(r.GetFields(0), std::string(2000, 'z') + "\n");
  EXPECT_EQ(r.GetFields(1), "");
  EXPECT_EQ(column(r, 1), (Col{"2", "", "1"}));
}

// Answers as they may come: the last field of a record ended by the record
// delimiter alone, no end mark, the last field open. Replacing a field, even
// by an empty value, keeps every record and every field.
TEST(MWBufferNavigation, SetFieldsKeepsTheRecordsOfAnAnswerAsItCame) {
  struct Case {
    const char* records;  // behind the declaration
    int record, field;
    const char* value;
    std::vector<Col> expected;
  };
  const Case cases[] = {
      {"a\x12" "b\x14" "old", 1, 0, "", {{"a", "b"}, {""}}},
      {"a\x12" "b\x14" "old", 1, 0, "new", {{"a", "b"}, {"new"}}},
      {"a\x14" "b\x12\x14\x14", 0, 0, "", {{""}, {"b"}}},
      {"a\x12" "b\x14" "c\x12\x14\x14", 0, 1, "", {{"a", ""}, {"c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records + std::string(" / ") + c.value);
    TMWBuffer b;
    b.LoadData(std::string("\x7F\x12\x14") + c.records);
    for (int k = 0; k < c.record; ++k) b.Next();
    b.SetFields(c.field, c.value);
    TMWBuffer reloaded;
    reloaded.LoadData(b.Payload());
    for (TMWBuffer* r : {&b, &reloaded}) {
      EXPECT_EQ(r->GetRecordCount(), static_cast<int>(c.expected.size()));
      std::vector<Col> got;
      for (r->First(); !r->GetEof(); r->Next()) {
        got.emplace_back();
        for (int i = 0; i < r->GetFieldCount(); ++i) got.back().push_back(r->GetFields(i));
      }
      EXPECT_EQ(got, c.expected);
    }
  }
}

TEST(MWBufferNavigation, LocateFindsByListedFields) {
  TMWBuffer b;
  b.WriteFields(true, {"u1", "Alpha", "x"});
  b.WriteFields(true, {"u2", "Beta", "y"});
  b.WriteFields(true, {"u3", "BETAMAX", "y"});
  b.First();
  EXPECT_TRUE(b.Locate("\x02\x03", {"Beta", "y"}));
  EXPECT_EQ(b.GetFields(0), "u2");
  EXPECT_TRUE(b.Locate("\x02", {"betamax"}, exchange::mwLocateCaseInsensitive));
  EXPECT_EQ(b.GetFields(0), "u3");
  EXPECT_TRUE(b.Locate("\x02", {"Al"}, exchange::mwLocatePartialKey));
  EXPECT_EQ(b.GetFields(0), "u1");
  b.Next();
  EXPECT_FALSE(b.Locate("\x01", {"u9"}));
  EXPECT_EQ(b.GetFields(0), "u2");  // the cursor stays where it was
}

TEST(MWBufferNavigation, SortOrdersRecordsByKeyBytes) {
  TMWBuffer b = threeRecords();
  b.WriteFields(true, {"\xB0\xA1", "4"});  // a GB2312 byte sorts after ASCII
  b.Sort();
  EXPECT_EQ(column(b, 0), (Col{"a", "b", "c", "\xB0\xA1"}));
  b.Sort({}, false);
  EXPECT_EQ(column(b, 1), (Col{"4", "3", "2", "1"}));
  b.Sort([](TMWBuffer& r) { return r.GetFields(1); });
  EXPECT_EQ(column(b, 0), (Col{"a", "b", "c", "\xB0\xA1"}));
}

TEST(MWBufferNavigation, AppendRecordCopiesFromABufferWithOtherDelimiters) {
  TMWBuffer other;
  other.LoadData("#|~x|a#Rb|~~");
  TMWBuffer b;
  b.WriteFields(true, {"first"});
  b.AppendRecord(other);
  EXPECT_EQ(std::string(b.Payload()), "\x7F\x12\x14"
                                      "first\x12\x14x\x12"
                                      "a~b\x12\x14\x14");
}

// A type is written as one character after the escape; in a buffer whose
// delimiters are digits, a type written as one of them could not be read
// back, so such a field is refused and the buffer stays as it was.
TEST(MWBufferNavigation, TypedFieldsClashingWithDigitDelimitersAreRefused) {
  TMWBuffer typed;
  typed.WriteBinaryField(true, exchange::mwBlob, "x");
  typed.First();
  TMWBuffer b;
  b.LoadData("v12a122");  // escape 'v', field delimiter '1', record delimiter '2'
  EXPECT_EQ(message([&] { b.AppendRecord(typed); }), "Invalid field type");
  EXPECT_EQ(message([&] { b.WriteBinaryField(true, exchange::TMWFieldType(2), "y"); }), "Invalid field type");
  b.WriteBinaryField(true, exchange::TMWFieldType(3), "z");  // '3' is no delimiter
  TMWBuffer reloaded;
  reloaded.LoadData(b.Payload());
  EXPECT_EQ(column(reloaded, 0), (Col{"a", std::string(TMWBuffer::kBlobText)}));
}

TEST(MWBufferNavigation, RecordsAsCommaSeparatedText) {
  TMWBuffer b;
  b.StringToRecords(" 'it''s', \"say \"\"hi\"\"\" ,plain ; 'x'");
  EXPECT_EQ(b.GetRecordCount(), 2);
  b.First();
  EXPECT_EQ(b.GetFields(0), "it's");
  EXPECT_EQ(b.GetFields(1), "say \"hi\"");
  EXPECT_EQ(b.GetFields(2), "plain");
  EXPECT_EQ(b.RecordToString(), "'it''s','say \"hi\"','plain'");
  b.Next();
  EXPECT_EQ(b.RecordToString(), "'x'");

  TMWBuffer bad;
  EXPECT_EQ(message([&] { bad.StringToRecords("'a' x"); }),
            "TMWTable.StringToRecords: Invalid record delimiter 'x' in ''a' x'");
  EXPECT_EQ(bad.GetRecordCount(), 0);  // nothing half-written
  std::size_t pos = 10;
  EXPECT_EQ(message([&] { bad.StringToRecord("abc", pos); }), "StringToRecord: invalid start position");
}

// Reading fields remembers where the last field read starts; whatever the
// order of the reads and whatever changes the records between them, every
// read gives what a buffer fresh from the same bytes gives (which walks from
// the start of the record).
TEST(MWBufferNavigation, FieldsReadInAnyOrderReadAsFromTheStart) {
  TMWBuffer b;
  b.WriteFields(true, {"a", "", "c\x12x", "d\x14", "", "f"});
  b.WriteFields(true, {"only"});
  b.WriteBinaryField(true, exchange::mwBlob, std::string("blob\x7f", 5));
  b.AppendFields({"tail", ""});
  b.WriteFields(true, {"", "", ""});

  // Record r's field n as read by a buffer that has read nothing before.
  auto fresh = [&](int record, int n) {
    TMWBuffer f;
    f.LoadData(b.Payload());
    f.First();
    for (int i = 0; i < record; ++i) f.Next();
    return f.GetFields(n);
  };
  auto readAll = [&](const std::vector<int>& order) {
    int record = 0;
    for (b.First(); !b.GetEof(); b.Next(), ++record)
      for (int n : order) {
        SCOPED_TRACE("record " + std::to_string(record) + " field " + std::to_string(n));
        ASSERT_EQ(b.GetFields(n), fresh(record, n));
        ASSERT_EQ(b.IsValidFields(n), n < b.GetFieldCount());
      }
  };
  readAll({0, 1, 2, 3, 4, 5, 6, 7});
  readAll({7, 6, 5, 4, 3, 2, 1, 0});
  readAll({3, 1, 4, 1, 5, 2, 6, 5, 3, 5, 0, 0, 8, 2});

  // Changes between reads: an earlier field grows, the record gets a field,
  // a record goes.
  b.First();
  EXPECT_EQ(b.GetFields(5), "f");
  b.SetFields(1, "grown longer");
  EXPECT_EQ(b.GetFields(5), "f");
  EXPECT_EQ(b.GetFields(1), "grown longer");
  EXPECT_EQ(b.GetFields(2), "c\x12x");
  b.Next();
  EXPECT_EQ(b.GetFields(0), "only");
  b.Delete();
  EXPECT_EQ(b.GetFields(0), "** BLOB **");
  EXPECT_EQ(b.GetFields(1), "tail");
  b.Last();
  EXPECT_EQ(b.GetFields(2), "");
  b.AppendFields({"added"});
  EXPECT_EQ(b.GetFields(3), "added");
  readAll({0, 5, 2, 3, 1, 4, 3});

  // The record after a deleted one takes its place: where a field of the
  // deleted record started says nothing about the new current record.
  TMWBuffer d;
  d.WriteFields(true, {"aaaa", "bbbb", "c"});
  d.WriteFields(true, {"1", "2", "3", "4", "5", "6"});
  d.First();
  EXPECT_EQ(d.GetFields(2), "c");
  d.Delete();
  EXPECT_EQ(d.GetFields(3), "4");
  // A new load over the same buffer, the same for sorting.
  EXPECT_EQ(d.GetFields(5), "6");
  d.LoadData(b.Payload());
  d.First();
  EXPECT_EQ(d.GetFields(5), "f");
  EXPECT_EQ(d.GetFields(2), "c\x12x");
}
