// Golden bytes of the record-buffer encoding, the reading side of each, and
// the damaged buffers a reader refuses.
#include "exchange/buffer/mw_buffer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

using exchange::MWBufferException;
using exchange::MWValue;
using exchange::TMWBuffer;

namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += char(b);
  return s;
}

std::string payload(TMWBuffer& b) { return std::string(b.Payload()); }

std::string message(const std::function<void()>& f) {
  try {
    f();
  } catch (const MWBufferException& e) {
    return e.what();
  }
  return "(no exception)";
}

TMWBuffer loaded(std::string_view data) {
  TMWBuffer b;
  b.LoadData(data);
  return b;
}

}  // namespace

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

  TMWBuffer sized;
  sized.SetDataBufferSize(256);
  EXPECT_EQ(payload(sized), payload(b));
}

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
  noRecord.WriteFields(true, {});
  EXPECT_EQ(payload(noRecord), bytes({0x7F, 0x12, 0x14, 0x14, 0x14}));
}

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
  EXPECT_EQ(message([&] { r.GetFields(-1); }), "Invalid field index");
  EXPECT_EQ(exchange::FloatToStrEx(1e20L), "1e+20");
}

TEST(MWBufferEncoding, TypedFieldCarriesItsTypeAndReadsAsBlobText) {
  TMWBuffer b;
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
  b.WriteStreamField(false, exchange::mwString, in);
  EXPECT_EQ(payload(b), "\x7F\x12\x14PKG\x12\x7FN\x7FL\x7F"
                        "C\x7F"
                        "F\x7FR\x7F\x7F\xB2\xE2"
                        "A\x12\x14\x14");

  // Every byte value, many times over: the same bytes come back.
  std::string all;
  for (int r = 0; r < 300; ++r)
    for (int v = 0; v < 256; ++v) all += char(v);
  const std::string big = dir.filePath("big.bin").toStdString();
  std::ofstream(big, std::ios::binary) << all;
  TMWBuffer w;
  std::ifstream bigIn(big, std::ios::binary);
  w.WriteStreamField(true, exchange::mwString, bigIn);
  const std::string wire = payload(w);
  EXPECT_EQ(wire.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
  TMWBuffer r = loaded(wire);
  EXPECT_EQ(r.GetFieldBytes(0), all);
  EXPECT_EQ(r.GetFieldSize(0), std::int64_t(all.size()));
}

TEST(MWBufferEncoding, EmptyAnswerHasNoRecordAndReadsEmptyText) {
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

TEST(MWBufferEncoding, DamagedBuffersAreRefused) {
  struct Case {
    std::string data, error;
  } cases[] = {
      {"\x7F", "Data corrupted: the buffer is truncated"},
      {"\x7F\x12\x14\x14", "Data corrupted: the buffer is truncated"},
      {"\x7F\x12\x14"
       "ab\x12\x14",
       "Data corrupted: the buffer is truncated"},  // no end mark
      {"\x7F\x12\x14"
       "ab\x12",
       "Data corrupted: the buffer is truncated"},
      {"\x7F\x12\x14\x14\x14\x14", "Data corrupted: bytes after the end mark"},
      {"\x7F\x12\x14"
       "a\x12\x14\x14"
       "b\x12\x14\x14",
       "Data corrupted: bytes after the end mark"},  // a record hidden behind the end mark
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

TEST(MWBufferEncoding, WritesThatDoNotFitFailAndChangeNothing) {
  TMWBuffer b;
  b.SetAutoExpand(0);
  b.SetDataBufferSize(6);  // room for the empty buffer and its NUL only
  EXPECT_EQ(message([&] { b.WriteFields(true, {"x"}); }), "Cannot append data, buffer full");

  b.SetDataBufferSize(16);
  b.WriteFields(true, {"ab"});
  const std::string before = payload(b);
  EXPECT_EQ(message([&] { b.WriteFields(false, {"0123456789"}); }), "Buffer too small");
  EXPECT_EQ(payload(b), before);
  TMWBuffer r = loaded(payload(b));
  EXPECT_EQ(r.GetFields(0), "ab");
  EXPECT_EQ(r.GetFieldCount(), 1);

  EXPECT_EQ(message([&] { b.SetDataBufferSize(-1); }), "Invalid buffer size");
}
