// The saved form of a buffer ("MWBUFFER1", 8-digit length, data, CR LF) and
// the date format.
#include "exchange/buffer/mw_buffer.h"
#include "exchange/buffer/mw_date_format.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sstream>

using exchange::MWBufferException;
using exchange::TMWBuffer;

namespace {
// Runs f and returns the text of the MWBufferException it throws, or "(no exception)" when it
// returns normally, so a test can compare refusal messages with EXPECT_EQ; exceptions of any other
// type propagate.
std::string message(const std::function<void()>& f) {
  try {
    f();
  } catch (const MWBufferException& e) {
    return e.what();
  }
  return "(no exception)";
}
}  // namespace

TEST(MWBufferFile, SavedFormIsHeadDataAndCrLf) {
  TMWBuffer b;
  b.WriteFields(true, {"a"});
  std::ostringstream out;
  b.SaveToStream(out);
  // The eight-digit length counts the data bytes between the head and CR LF: three declaration
  // bytes, "a", then three more, which makes 7, written as 00000007.
  EXPECT_EQ(out.str(), "MWBUFFER100000007\x7F\x12\x14"
                       "a\x12\x14\x14\r\n");
  std::istringstream in(out.str());
  TMWBuffer r;
  r.LoadFromStream(in);
  EXPECT_EQ(r.GetFields(0), "a");

  // The same buffer also goes through a real file in a temporary directory, and the loaded payload
  // must equal the saved one byte for byte.
  QTemporaryDir dir;
  const std::string path = dir.filePath("buf.mw").toStdString();
  b.SaveToFile(path);
  TMWBuffer f;
  f.LoadFromFile(path);
  EXPECT_EQ(f.Payload(), b.Payload());
}

TEST(MWBufferFile, DamagedFilesAreRefusedAndChangeNothing) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"MWBUFFER2000000050000000000", "Invalid format"},
      {"MWBUF", "Invalid format"},
      {"MWBUFFER1000000x5\x7F\x12\x14\x14\x14\r\n", "Invalid format"},
      {"MWBUFFER100000005\x7F\x12\x14", "Data corrupted"},
      {"MWBUFFER199999999\x7F\x12\x14\x14\x14\r\n", "Data corrupted"},  // the length is not trusted
      {"MWBUFFER100000005\x7F\x12\x14\x14\x14", "Data corrupted"},
      {"MWBUFFER100000005\x7F\x12\x14\x14\x14XX", "Data corrupted"},
      {"MWBUFFER100000002\x7F\x12\r\n", "Data corrupted: the buffer is truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each buffer already holds the record "keep", so the check after the load shows that a
    // refused load leaves the earlier contents untouched.
    TMWBuffer b;
    b.WriteFields(true, {"keep"});
    std::istringstream in(c.text);
    EXPECT_EQ(message([&] { b.LoadFromStream(in); }), c.error);
    EXPECT_EQ(b.GetFields(0), "keep");
  }
  // A declared length of zero is accepted and gives the same payload that an emptied buffer has.
  std::istringstream empty("MWBUFFER100000000\r\n");
  TMWBuffer b;
  b.LoadFromStream(empty);
  EXPECT_EQ(std::string(b.Payload()), "\x7F\x12\x14\x14\x14");
}

TEST(MWBufferDates, MillisecondsSemicolonDayNumber) {
  EXPECT_EQ(exchange::DateTimeToMWFormat(QDateTime(QDate(1, 1, 1), QTime(0, 0))), "0;1");
  EXPECT_EQ(exchange::DateTimeToMWFormat(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), "0;693594");
  const QDateTime t(QDate(2002, 5, 13), QTime(14, 5, 0, 250));
  // The time part is milliseconds since midnight: 14*3600000 + 5*60000 + 250 = 50700250. The day
  // number counts 0001-01-01 as day 1.
  EXPECT_EQ(exchange::DateTimeToMWFormat(t), "50700250;730983");
  // Leading blanks are skipped when the text is parsed back.
  EXPECT_EQ(exchange::DateTimeFromMWFormat("  50700250;730983"), t);

  using exchange::MWTimeStamp;
  // Any non-digit run separates the two numbers. A missing second number reads as 0, empty text
  // reads as {0, 0}, and a number too large for the field throws.
  EXPECT_EQ(exchange::TimeStampFromMWFormat("12x 34"), (MWTimeStamp{12, 34}));
  EXPECT_EQ(exchange::TimeStampFromMWFormat("77"), (MWTimeStamp{77, 0}));
  EXPECT_EQ(exchange::TimeStampFromMWFormat(""), (MWTimeStamp{0, 0}));
  EXPECT_THROW(exchange::TimeStampFromMWFormat("99999999999;1"), MWBufferException);
}
