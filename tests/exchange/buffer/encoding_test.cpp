// Golden bytes of the record-buffer encoding, the reading side of each, the
// loose answers a reader accepts and the damaged buffers it refuses.
#include "exchange/buffer/mw_buffer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

using exchange::MWBufferException;
using exchange::MWValue;
using exchange::TMWBuffer;

namespace {

// Each int is narrowed to char, so 0 and values above 127 go into the string as raw bytes.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += char(b);
  return s;
}

// Copying the payload into a std::string lets comparisons see embedded NUL bytes.
std::string payload(TMWBuffer& b) { return std::string(b.Payload()); }

// Runs f and returns the what() text of an MWBufferException. "(no exception)" comes back when f
// returns normally, so a missing throw shows as a mismatch. Other exception types are not caught.
std::string message(const std::function<void()>& f) {
  try {
    f();
  } catch (const MWBufferException& e) {
    return e.what();
  }
  return "(no exception)";
}

// Builds a buffer from raw answer bytes; LoadData throws for damaged data.
TMWBuffer loaded(std::string_view data) {
  TMWBuffer b;
  b.LoadData(data);
  return b;
}

using Records = std::vector<std::vector<std::string>>;

// Walks the cursor from First until Eof and collects every field of every record; the cursor ends
// past the last record.
Records readAll(TMWBuffer& b) {
  Records out;
  for (b.First(); !b.GetEof(); b.Next()) {
    out.emplace_back();
    for (int i = 0; i < b.GetFieldCount(); ++i) out.back().push_back(b.GetFields(i));
  }
  return out;
}

}  // namespace

// An empty buffer is the three-byte declaration (escape, field delimiter, record delimiter, in the
// order AnswerDeclaresItsOwnDelimiters shows) followed by two record delimiters, five bytes in
// all.
TEST(MWBufferEncoding, EmptyBufferIsDeclarationAndTwoRecordDelimiters) {
  TMWBuffer b;
  b.Rewrite();
  EXPECT_EQ(payload(b), bytes({0x7F, 0x12, 0x14, 0x14, 0x14}));
  EXPECT_EQ(b.DataLength(), 5);
  EXPECT_EQ(b.Data().data()[5], '\0');  // writers leave a NUL after the data
  EXPECT_TRUE(b.HasData());
  b.First();
  EXPECT_TRUE(b.GetEof());
  EXPECT_EQ(b.GetRecordCount(), 0);

  // Setting a size on a fresh buffer lays down the same empty layout.
  TMWBuffer sized;
  sized.SetDataBufferSize(256);
  EXPECT_EQ(payload(sized), payload(b));
}

// A true flag starts a new record and false adds fields to the current one. Each field is followed
// by a field delimiter, each record by a record delimiter, and one more record delimiter ends the
// data. For example, "GETINFO" then "abc" and "x" gives declaration,
// GETINFO\x12abc\x12x\x12\x14\x14.
TEST(MWBufferEncoding, FlagClearExtendsTheRecordFlagSetStartsANewOne) {
  TMWBuffer one;
  one.Rewrite();
  one.WriteFields(true, {"GETINFO"});
  one.WriteFields(false, {"abc", "x"});
  EXPECT_EQ(payload(one), "\x7F\x12\x14GETINFO\x12"
                          "abc\x12x\x12\x14\x14");

  TMWBuffer two;
  two.WriteFields(true, {"APPEND"});  // on an empty buffer: the first record, no empty one before it
  two.WriteFields(true, {"a", "b"});
  EXPECT_EQ(payload(two), "\x7F\x12\x14"
                          "APPEND\x12\x14"
                          "a\x12"
                          "b\x12\x14\x14");
  EXPECT_EQ(two.GetRecordCount(), 2);

  TMWBuffer noRecord;
  // A new-record flag with no fields adds no record, so the payload stays the empty buffer.
  noRecord.WriteFields(true, {});
  EXPECT_EQ(payload(noRecord), bytes({0x7F, 0x12, 0x14, 0x14, 0x14}));
}

// Each special byte is written as the escape followed by a letter, and the escape itself is
// doubled; reading back gives the single original byte.
TEST(MWBufferEncoding, EachSpecialByteHasItsEscapeAndComesBack) {
  struct Case {
    char value;
    std::string written;
  } cases[] = {
      {'\x7F', "\x7F\x7F"}, {'\x12', "\x7F"
                                      "F"},
      {'\x14', "\x7F"
               "R"},
      {'\x0D', "\x7F"
               "C"},
      {'\x0A', "\x7F"
               "L"},
      {'\0', std::string("\x7F"
                         "N")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(std::uint8_t(c.value)));
    TMWBuffer b;
    b.WriteFields(true, {std::string(1, c.value)});
    EXPECT_EQ(payload(b), "\x7F\x12\x14" + c.written + "\x12\x14\x14");
    TMWBuffer r = loaded(payload(b));
    EXPECT_EQ(r.GetFields(0), std::string(1, c.value));
  }
}

TEST(MWBufferEncoding, ValueKindsAndTextsPassAsTheirBytes) {
  const std::string gb = "\xCD\xB3\xBC\xC6";  // GB2312 统计
  const std::string withNul("a\0b", 3);
  TMWBuffer b;
  // Numbers are written as decimal text and bools as 1 or 0. A null char pointer and an empty
  // string both become empty fields, and the NUL inside withNul is escaped.
  b.WriteFields(true, {-12, true, false, 'Q', 1.5, gb, withNul, static_cast<const char*>(nullptr), ""});
  EXPECT_EQ(payload(b), "\x7F\x12\x14-12\x12"
                        "1\x12"
                        "0\x12Q\x12"
                        "1.5\x12\xCD\xB3\xBC\xC6\x12"
                        "a\x7FNb\x12\x12\x12\x14\x14");
  TMWBuffer r = loaded(payload(b));
  EXPECT_EQ(r.GetFieldCount(), 9);
  EXPECT_EQ(r.GetFields(0), "-12");
  EXPECT_EQ(r.GetFields(5), gb);
  EXPECT_EQ(r.GetFields(6), withNul);
  EXPECT_EQ(r.GetFields(7), "");
  EXPECT_EQ(r.GetFields(8), "");
  EXPECT_EQ(r.GetFields(9), "");  // past the last field: empty, no error
  // A negative index throws, unlike an index past the end.
  EXPECT_EQ(message([&] { r.GetFields(-1); }), "Invalid field index");
  // A large value is written in exponent form.
  EXPECT_EQ(exchange::FloatToStrEx(1e20L), "1e+20");
}

TEST(MWBufferEncoding, ReadFaultsSetTheLastErrorToInvalidParameter) {
  TMWBuffer none;
  TMWBuffer some = loaded("\x7F\x12\x14" "a\x12\x14\x14");
  std::ostringstream out;
  int type = 0;
  const std::pair<const char*, std::function<void()>> faults[] = {
      {"no data", [&] { none.GetFields(0); }},
      {"negative index", [&] { some.GetFields(-1); }},
      {"stream, negative index", [&] { some.GetStreamField(-1, out, type); }},
  };
  for (const auto& [what, read] : faults) {
    SCOPED_TRACE(what);
    // errno is cleared first so the check sees only the value this read sets.
    errno = 0;
    EXPECT_THROW(read(), MWBufferException);
    EXPECT_EQ(errno, EINVAL);
  }
}

TEST(MWBufferEncoding, TypedFieldCarriesItsTypeAndReadsAsBlobText) {
  TMWBuffer b;
  // A typed field is written as the escape, 'T' and the type's character ("1" here for mwBlob),
  // then the escaped value. GetFields gives a placeholder text for a blob, while GetStreamField
  // gives the bytes and the type and returns the byte count.
  b.WriteBinaryField(true, exchange::mwBlob, "a\nb");
  b.WriteFields(false, {"plain"});
  EXPECT_EQ(payload(b), "\x7F\x12\x14\x7FT1a\x7FLb\x12plain\x12\x14\x14");
  TMWBuffer r = loaded(payload(b));
  EXPECT_EQ(r.GetFields(0), "** BLOB **");
  EXPECT_EQ(r.GetFieldType(0), exchange::mwBlob);
  EXPECT_EQ(r.GetFieldType(1), exchange::mwString);
  EXPECT_EQ(r.GetFieldSize(0), 3);
  std::ostringstream out;
  int type = -1;
  EXPECT_EQ(r.GetStreamField(0, out, type), 3);
  EXPECT_EQ(out.str(), "a\nb");
  EXPECT_EQ(type, exchange::mwBlob);
  EXPECT_EQ(r.GetFields(1), "plain");
}

TEST(MWBufferEncoding, AWholeBinaryFileIsOneField) {
  QTemporaryDir dir;
  const std::string small = dir.filePath("small.bin").toStdString();
  std::ofstream(small, std::ios::binary) << bytes({0x00, 0x0A, 0x0D, 0x12, 0x14, 0x7F, 0xB2, 0xE2, 'A'});
  TMWBuffer b;
  b.WriteFields(true, {"PKG"});
  std::ifstream in(small, std::ios::binary);
  // The whole stream becomes one field. Each special byte is escaped, and bytes such as 0xB2 0xE2
  // pass unchanged.
  b.WriteStreamField(false, exchange::mwString, in);
  EXPECT_EQ(payload(b), "\x7F\x12\x14PKG\x12\x7FN\x7FL\x7F"
                        "C\x7F"
                        "F\x7FR\x7F\x7F\xB2\xE2"
                        "A\x12\x14\x14");

  // Every byte value, many times over: the same bytes come back.
  std::string all;
  // 300 repetitions of all 256 byte values give 76800 bytes.
  for (int r = 0; r < 300; ++r)
    for (int v = 0; v < 256; ++v) all += char(v);
  const std::string big = dir.filePath("big.bin").toStdString();
  std::ofstream(big, std::ios::binary) << all;
  TMWBuffer w;
  std::ifstream bigIn(big, std::ios::binary);
  w.WriteStreamField(true, exchange::mwString, bigIn);
  const std::string wire = payload(w);
  // After escaping, no CR, LF or NUL byte remains in the written data.
  EXPECT_EQ(wire.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
  TMWBuffer r = loaded(wire);
  EXPECT_EQ(r.GetFieldBytes(0), all);
  EXPECT_EQ(r.GetFieldSize(0), std::int64_t(all.size()));
}

TEST(MWBufferEncoding, EmptyAnswerHasNoRecordAndReadsEmptyText) {
  // An empty answer counts as data but holds no records. The first write lays down the full
  // declaration before the record.
  TMWBuffer b = loaded("");
  EXPECT_TRUE(b.HasData());
  b.First();
  EXPECT_TRUE(b.GetEof());
  EXPECT_EQ(b.GetFields(0), "");
  EXPECT_EQ(b.GetFieldCount(), 0);
  EXPECT_EQ(b.GetRecordCount(), 0);
  b.WriteFields(true, {"x"});  // and it can be written to
  EXPECT_EQ(payload(b), "\x7F\x12\x14x\x12\x14\x14");
}

TEST(MWBufferEncoding, AnswerDeclaresItsOwnDelimiters) {
  // Escape '#', field delimiter '|', record delimiter '~'.
  TMWBuffer b = loaded("#|~1|a#Rb|~2|~~");
  EXPECT_EQ(b.GetFields(0), "1");
  EXPECT_EQ(b.GetFields(1), "a~b");
  b.Next();
  EXPECT_EQ(b.GetFields(0), "2");
  b.Next();
  EXPECT_TRUE(b.GetEof());
}

// Values written into an answer keep their bytes under the answer's own
// delimiters, whatever bytes those are (a NUL escape included), through every
// writer: fields, binary fields, a copied record and a replaced field.
TEST(MWBufferEncoding, WritesUnderAnAnswersOwnDelimitersComeBack) {
  // The 12-byte value holds a NUL, both sets of delimiter characters, the default specials, CR and
  // LF.
  const std::string value("e\0f|~#\x12\x14\x7F\r\n", 12);
  // Besides "#|~", each declaration puts a NUL in one of the three positions.
  for (const std::string& declaration : {std::string("#|~"), bytes({0, '|', '~'}), bytes({'#', 0, '~'}),
                                        bytes({'#', '|', 0})}) {
    SCOPED_TRACE(testing::PrintToString(declaration));
    // The declaration followed by two of its record delimiters is an empty answer under those
    // delimiters.
    TMWBuffer b = loaded(declaration + declaration.substr(2, 1) + declaration.substr(2, 1));
    b.WriteFields(true, {value});
    b.WriteBinaryField(true, exchange::mwString, value);
    b.First();
    // AppendRecord copies the current, first record onto the end. The cursor stays there, so
    // SetFields changes the first record, which is why only the first expected record ends in "!".
    b.AppendRecord(b);
    b.SetFields(0, value + "!");
    TMWBuffer reloaded = loaded(b.Payload());
    const Records expected = {{value + "!"}, {value}, {value}};
    EXPECT_EQ(readAll(b), expected);
    EXPECT_EQ(readAll(reloaded), expected);
  }
}

// Each damaged buffer throws with its message and leaves no data: a later read throws "No data
// available", and First lands on Eof.
TEST(MWBufferEncoding, DamagedBuffersAreRefused) {
  struct Case {
    std::string data, error;
  } cases[] = {
      {"\x7F", "Data corrupted: the buffer is truncated"},
      {"\x7F\x12", "Data corrupted: the buffer is truncated"},
      {"\x7F\x7F\x14\x14\x14", "Data corrupted: invalid delimiter declaration"},
      {"\x7F\x12\x12\x12\x12", "Data corrupted: invalid delimiter declaration"},
      {"F\x12\x14\x14\x14", "Data corrupted: invalid delimiter declaration"},
      {"\x7F\x12\x14"
       "a\x7F",
       "Data corrupted: escape sequence truncated"},
      {"\x7F\x12\x14"
       "a\x7FZ\x12\x14\x14",
       "Data corrupted: Invalid escape sequence '$90'"},
      {"\x7F\x12\x14"
       "a\x7F\x12\x14\x14",
       "Data corrupted: Invalid escape sequence '$18'"},
      {"\x7F\x12\x14\x7FT\x12\x12\x14\x14", "Data corrupted: invalid field type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TMWBuffer b;
    EXPECT_EQ(message([&] { b.LoadData(c.data); }), c.error);
    EXPECT_FALSE(b.HasData());
    EXPECT_EQ(message([&] { b.GetFields(0); }), "No data available");
    b.First();
    EXPECT_TRUE(b.GetEof());
  }
}

// Reading stops at the end mark, two record delimiters in a row, or at the end of the data.
// Anything after the end mark is ignored, even bytes that would not decode.
TEST(MWBufferEncoding, TheRecordsEndAtTheEndMarkOrTheEndOfTheData) {
  struct Case {
    const char* what;
    std::string data;
    Records records;
  } cases[] = {
      {"only the declaration", "\x7F\x12\x14", {}},
      {"declaration and one record delimiter", "\x7F\x12\x14\x14", {}},
      {"no end mark", "\x7F\x12\x14" "1\x12ok\x12\x14", {{"1", "ok"}}},
      {"ends inside a field", "\x7F\x12\x14" "1\x12ok", {{"1", "ok"}}},
      {"second record without delimiters", "\x7F\x12\x14" "a\x12\x14" "b", {{"a"}, {"b"}}},
      {"bytes after the empty buffer", "\x7F\x12\x14\x14\x14\x14", {}},
      {"a record behind the end mark", "\x7F\x12\x14" "a\x12\x14\x14" "b\x12\x14\x14", {{"a"}}},
      {"undecodable bytes behind the end mark", "\x7F\x12\x14" "a\x12\x14\x14\x7FZ\x7F", {{"a"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMWBuffer b = loaded(c.data);
    EXPECT_EQ(b.Payload(), c.data);  // the block holds the answer as it came
    EXPECT_EQ(readAll(b), c.records);
    EXPECT_EQ(b.GetRecordCount(), int(c.records.size()));
    // Walking back from Last with Prior gives the same records in reverse order.
    b.Last();
    for (auto r = c.records.rbegin(); r != c.records.rend(); ++r, b.Prior()) EXPECT_EQ(b.GetFields(0), r->front());

    // Written to, it takes the written form: the same records, then the new one.
    b.WriteFields(true, {"x"});
    Records more = c.records;
    more.push_back({"x"});
    std::string canonical = "\x7F\x12\x14";
    for (const auto& r : more) {
      for (const auto& f : r) canonical += f + "\x12";
      canonical += "\x14";
    }
    EXPECT_EQ(payload(b), canonical + "\x14");
    EXPECT_EQ(readAll(b), more);
  }

  // A last record without its delimiter can be deleted like any other.
  TMWBuffer d = loaded("\x7F\x12\x14" "a\x12\x14" "b\x12");
  d.Last();
  d.Delete();
  EXPECT_EQ(payload(d), "\x7F\x12\x14" "a\x12\x14\x14");
}

// SetDataBuffer makes the caller's block the storage. Writes go into it in place, and its size is
// a hard limit.
TEST(MWBufferEncoding, ACallersBlockIsWrittenInPlaceAndNeverGrown) {
  char block[24];
  std::memset(block, '-', sizeof block);
  TMWBuffer b;
  b.WriteFields(true, {"own"});
  b.SetDataBuffer(block, sizeof block);
  // Switching to the caller's block drops the earlier "own" data.
  EXPECT_FALSE(b.HasData());
  // A size larger than the 24-byte block is refused.
  EXPECT_EQ(message([&] { b.SetDataBufferSize(25); }), "Invalid buffer size");
  b.SetDataBufferSize(16);  // bookkeeping only, then Rewrite in the caller's block
  // The block now holds the five-byte empty layout and its NUL.
  EXPECT_EQ(std::string(block, 6), std::string("\x7F\x12\x14\x14\x14\0", 6));
  b.WriteFields(true, {"ab"});
  EXPECT_EQ(std::string(block, 9), std::string("\x7F\x12\x14" "ab\x12\x14\x14\0", 9));
  EXPECT_EQ(b.Data().data(), block);

  // No growth: a write past the size fails and leaves the data as it was;
  // nothing past the size is touched.
  const std::string before(block, 9);
  // The buffer holds 9 of its 16 bytes. Ten characters plus a field delimiter would exceed the
  // limit, so the write throws and the block is left as it was.
  EXPECT_EQ(message([&] { b.WriteFields(false, {"0123456789"}); }), "Buffer too small");
  EXPECT_EQ(std::string(block, 9), before);
  // The '-' fill past byte 16 proves nothing beyond the set size is written.
  EXPECT_EQ(std::string(block + 16, 8), "--------");

  // A copy is the copy's own; assigning into the caller's block copies in,
  // or changes nothing when it does not fit.
  TMWBuffer copy(b);
  copy.WriteFields(true, {"c"});
  EXPECT_EQ(std::string(block, 9), before);
  // Assignment copies the 11 data bytes and a NUL into the block, which fits within 16.
  b = copy;
  EXPECT_EQ(std::string(block, 12), std::string("\x7F\x12\x14" "ab\x12\x14" "c\x12\x14\x14\0", 12));
  EXPECT_EQ(readAll(b), (Records{{"ab"}, {"c"}}));
  TMWBuffer large;
  large.WriteFields(true, {std::string(40, 'L')});
  // Forty characters cannot fit in 16 bytes, so the assignment throws, and b keeps both the block
  // and its two records.
  EXPECT_EQ(message([&] { b = large; }), "Cannot append data, buffer full");
  EXPECT_EQ(b.Data().data(), block);
  EXPECT_EQ(readAll(b), (Records{{"ab"}, {"c"}}));

  // A null block gives the buffer a growing block of its own again.
  b.SetDataBuffer(nullptr, 0);
  EXPECT_FALSE(b.UsesCallerBlock());
  b.WriteFields(true, {std::string(300, 'x')});
  EXPECT_EQ(b.GetFields(0), std::string(300, 'x'));
  EXPECT_EQ(std::string(block, 12), std::string("\x7F\x12\x14" "ab\x12\x14" "c\x12\x14\x14\0", 12));
}

TEST(MWBufferEncoding, WritesThatDoNotFitFailAndChangeNothing) {
  TMWBuffer b;
  // With automatic growth off, a buffer on its own storage is held to its set size as well.
  b.SetAutoExpand(0);
  b.SetDataBufferSize(6);  // room for the empty buffer and its NUL only
  // "x" would add a field, a field delimiter and a record delimiter, 8 bytes plus the NUL, which
  // is more than 6.
  EXPECT_EQ(message([&] { b.WriteFields(true, {"x"}); }), "Cannot append data, buffer full");

  // At 16 bytes, "ab" fits: 8 data bytes plus the NUL.
  b.SetDataBufferSize(16);
  b.WriteFields(true, {"ab"});
  const std::string before = payload(b);
  EXPECT_EQ(message([&] { b.WriteFields(false, {"0123456789"}); }), "Buffer too small");
  EXPECT_EQ(payload(b), before);
  TMWBuffer r = loaded(payload(b));
  EXPECT_EQ(r.GetFields(0), "ab");
  EXPECT_EQ(r.GetFieldCount(), 1);

  // A negative size is refused with the same message as an oversized one.
  EXPECT_EQ(message([&] { b.SetDataBufferSize(-1); }), "Invalid buffer size");
}
