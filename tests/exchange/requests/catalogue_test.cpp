// Every request of the catalogue: the literal fields it puts in the request
// buffer, in order, and how its answer is judged and read.
#include "exchange/requests/data_package.h"
#include "exchange/requests/fx_init.h"
#include "exchange/requests/get_guolu_data.h"
#include "exchange/requests/logon.h"
#include "exchange/requests/mailbox_append.h"
#include "exchange/requests/remote_get_fx_data.h"
#include "exchange/requests/upload.h"
#include "exchange/requests/user_reg.h"
#include "support/fake_app_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>

using namespace exchange;
using namespace exchange::requests;

namespace {

using Fields = std::vector<std::string>;

// The encoded data of records whose field bytes need no escape.
std::string records(const std::vector<Fields>& recs) {
  // Builds the answer or request bytes the way the tests expect them: a three-byte head, each
  // field followed by 0x12, each record closed by 0x14, and one more 0x14 at the end. For example,
  // records({{"1"}}) gives head, "1", 0x12, 0x14, 0x14. Fields must not contain 0x7F, 0x12, 0x14
  // or line-end bytes, because the upload test shows those go out as 0x7F pairs.
  std::string s = "\x7F\x12\x14";
  for (const auto& r : recs) {
    for (const auto& f : r) s += f + "\x12";
    s += "\x14";
  }
  return s + "\x14";
}

// Creates the parent folders first, so nested paths such as BOX/T00001/COL.DBF can be written into
// the empty temporary directory. The stream is binary, so NUL and CR LF bytes reach the file
// unchanged.
void writeFile(const QString& path, const std::string& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// These are the kind texts as GB2312 bytes. uploadKindText and uploadKindIndex are checked against
// them byte for byte.
const std::string kStandardKind = "\xD7\xDB\xBA\xCF\xBB\xE3\xD7\xDC\xCA\xFD\xBE\xDD";  // 综合汇总数据
const std::string kBaseDirectKind = "\xBB\xF9\xB2\xE3\xCA\xFD\xBE\xDD\xD6\xB1\xB1\xA8";
const std::string kCompDirectKind = "\xD7\xDB\xBA\xCF\xCA\xFD\xBE\xDD\xD6\xB1\xB1\xA8";
const std::string kSentAt =
    "2002\xC4\xEA"
    "05\xD4\xC2"
    "13\xC8\xD5"
    "14\xCA\xB1"
    "05\xB7\xD6";  // 2002年05月13日14时05分
// The two trailing blanks stay in the expected field, which shows the unit name is sent untrimmed
// at its full width.
const std::string kUnitName = "\xCD\xB3\xBC\xC6\xBE\xD6  ";  // 统计局, full width

// Each test gets a new client and its own temporary directory. payload() copies the request
// buffer's payload into a std::string so it compares directly with records().
class CatalogueTest : public ::testing::Test {
 protected:
  std::string payload() { return std::string(client.RequestBuffer().Payload()); }
  TAppSrvClient client;
  QTemporaryDir dir;
};

}  // namespace

TEST_F(CatalogueTest, UploadSendsTheUnitTheKindThePackageAndTheTime) {
  const QString package = dir.filePath("C101.PKG");
  // The six bytes are CR, LF, NUL and 0x7F. The explicit length is needed because a string literal
  // would stop at the NUL.
  writeFile(package, std::string("PK\r\n\0\x7F", 6));
  UploadRequest in{QStringLiteral("10.1.2.3"), "BOX01", "110000001", kUnitName, UploadKind::Standard,
                   "6601234  ", "Wang  ", package.toStdString(),
                   QDateTime(QDate(2002, 5, 13), QTime(14, 5, 59))};
  ASSERT_TRUE(prepareUpload(client, in));
  EXPECT_EQ(client.FunctionCode(), "UPLOAD");
  EXPECT_EQ(client.Server(), "10.1.2.3");
  // The whole package travels as one field. In the expected bytes CR, LF, NUL and 0x7F become 0x7F
  // followed by C, L, N and 0x7F, so "PK" plus six bytes turns into eleven.
  EXPECT_EQ(payload(), records({{"BOX01", "110000001", kUnitName, kStandardKind, "6601234  ", "Wang  ",
                                 std::string("PK\x7F"
                                             "C\x7FL\x7FN\x7F\x7F"),
                                 kSentAt}}));
  EXPECT_EQ(sendingTime(in.sentAt).size(), 22u);
  EXPECT_EQ(uploadKindText(UploadKind::BaseDirect), kBaseDirectKind);
  EXPECT_EQ(uploadKindText(UploadKind::ComprehensiveDirect), kCompDirectKind);
  EXPECT_EQ(uploadKindIndex(kCompDirectKind), 2);
  // A kind read back from a fixed-width DBF field carries trailing blanks, and it is still
  // matched.
  EXPECT_EQ(uploadKindIndex(kBaseDirectKind + "        "), 1);  // as read back from a DBF field
  EXPECT_EQ(uploadKindIndex("other"), -1);

  // No package file: nothing is prepared, the request buffer is untouched.
  const std::string before = payload();
  in.packagePath = dir.filePath("MISSING.PKG").toStdString();
  EXPECT_FALSE(prepareUpload(client, in));
  EXPECT_EQ(payload(), before);
}

// GETINFO sets the server. The key fields are then passed with trailing blanks, and each later
// request must send them byte for byte.
TEST_F(CatalogueTest, MailboxRequestsNameTheMailboxAndTheRowKeyAtFullWidth) {
  prepareGetInfo(client, QStringLiteral("srv"), "BOX01", "secret");
  EXPECT_EQ(client.FunctionCode(), "DATAPACKAGE");
  EXPECT_EQ(client.Server(), "srv");
  EXPECT_EQ(payload(), records({{"GETINFO", "BOX01", "secret"}}));

  client.SetServer(QStringLiteral("unchanged"));
  const MailboxKey key{"110000001", kStandardKind + "   ", kSentAt + "  "};
  prepareGetData(client, "BOX01", key);
  EXPECT_EQ(payload(), records({{"GETDATA", "BOX01", "110000001", kStandardKind + "   ", kSentAt + "  "}}));
  prepareDeleteData(client, "BOX01", key);
  EXPECT_EQ(payload(), records({{"DELETEDATA", "BOX01", "110000001", kStandardKind + "   ", kSentAt + "  "}}));
  prepareUnpackSuccess(client, "BOX01", key);
  EXPECT_EQ(payload(), records({{"UNPACKSUCCESS", "BOX01", "110000001", kStandardKind + "   ", kSentAt + "  "}}));
  EXPECT_EQ(client.Server(), "unchanged");  // they follow GETINFO on its connection
}

TEST_F(CatalogueTest, MailboxApplicationIsTwoRecordsWithTheApplicantTrimmed) {
  // The host, mailbox, description and password keep their blanks on the way in. The host is
  // trimmed when it becomes the server.
  prepareMailboxAppend(client, {QStringLiteral("  10.0.0.9 "), " BOX02 ", "desc ", " pw ", "  Li  ", " 123 ",
                                "a@b.c ", " \xB5\xA5\xCE\xBB "});
  EXPECT_EQ(client.FunctionCode(), "MAILBOX");
  EXPECT_EQ(client.Server(), "10.0.0.9");
  // The first record holds only the operation. In the second, the first three fields keep their
  // blanks and the last four are trimmed.
  EXPECT_EQ(payload(), records({{"APPEND"}, {" BOX02 ", "desc ", " pw ", "Li", "123", "a@b.c", "\xB5\xA5\xCE\xBB"}}));
}

TEST_F(CatalogueTest, QuelvoraLogOnRegistrationAndInitialisation) {
  prepareLogon(client, {QStringLiteral("srv"), "user", "pw", "BOX"});
  EXPECT_EQ(client.FunctionCode(), "LOGON");
  EXPECT_EQ(client.Server(), "srv");
  EXPECT_EQ(payload(), records({{"user", "pw", "BOX"}}));

  prepareUserReg(client, {QStringLiteral("reg"), "user", "pw", "Full Name", "Unit", "555"});
  EXPECT_EQ(client.FunctionCode(), "USERREG");
  EXPECT_EQ(client.Server(), "reg");
  EXPECT_EQ(payload(), records({{"user", "pw", "Full Name", "Unit", "555"}}));

  prepareFxInitAnalysis(client, "user", "BOX");
  EXPECT_EQ(client.FunctionCode(), "FXINIT");
  EXPECT_EQ(payload(), records({{"user", "FXREP", "BOX"}}));
  ASSERT_TRUE(prepareFxInitTranscription(client, "user", "BOX", "2002"));
  EXPECT_EQ(payload(), records({{"user", "GUOLUREP", "BOX", "2002"}}));
  EXPECT_FALSE(prepareFxInitTranscription(client, "user", "BOX", "02"));
}

TEST_F(CatalogueTest, RemoteAnalysisSendsTheRegistryColumnsAndRowsWhenThere) {
  const QString box = dir.filePath("BOX");
  // The file is written in lower case while the request looks for the registry name. It is still
  // found, so the lookup ignores case.
  writeFile(box + "/fxreg.dbf", "REG");  // found without regard to case
  writeFile(box + "/T00001/COL.DBF", "COLS");
  client.SetServer(QStringLiteral("logon-server"));
  const RemoteFxRequest in{"user", "T00001", "BOX", dir.path().toStdString()};
  ASSERT_TRUE(prepareRemoteGetFxData(client, in));
  EXPECT_EQ(client.FunctionCode(), "REMOTEGETFXDATA");
  EXPECT_EQ(payload(), records({{"user", "T00001", "BOX", "REG", "COLS"}}));  // five fields

  writeFile(box + "/T00001/ROW.DBF", "ROWS");
  ASSERT_TRUE(prepareRemoteGetFxData(client, in));
  EXPECT_EQ(payload(), records({{"user", "T00001", "BOX", "REG", "COLS", "ROWS"}}));  // six
  EXPECT_EQ(client.Server(), "logon-server");

  // A table folder that does not exist, a table code that climbs out with "..", and a mailbox of
  // ".." are all refused. Nothing is prepared for them.
  EXPECT_FALSE(prepareRemoteGetFxData(client, {"user", "T00002", "BOX", dir.path().toStdString()}));
  EXPECT_FALSE(prepareRemoteGetFxData(client, {"user", "../T00001", "BOX", dir.path().toStdString()}));
  EXPECT_FALSE(prepareRemoteGetFxData(client, {"user", "T00001", "..", dir.path().toStdString()}));
}

TEST_F(CatalogueTest, TranscriptionTablesByUnitAndByPeriod) {
  GuoluByUnit unit{"user", "A20101", 40, 7, 1, 3, 0, 0, "BOX", "2002"};
  ASSERT_TRUE(prepareGuoluByUnit(client, unit));
  EXPECT_EQ(client.FunctionCode(), "GETGUOLUDATA");
  EXPECT_EQ(payload(), records({{"user", "A20101", "40", "7", "1", "3", "0", "0", "BOX", "2002"}}));
  unit.rowsPerPage = 41;
  EXPECT_FALSE(prepareGuoluByUnit(client, unit));

  ASSERT_TRUE(prepareGuoluByPeriod(client, {"user", "A20101", 12, 1, "BOX", "2002"}));
  EXPECT_EQ(payload(), records({{"user", "QI", "A20101", "12", "1", "BOX", "2002"}}));
  EXPECT_FALSE(prepareGuoluByPeriod(client, {"user", "A20101", 12, 1, "BOX", "20O2"}));
}

// ---------------------------------------------------------------------------
// Answers

namespace {

// A damaged answer makes LoadData throw. The exception is swallowed so the buffer is still handed
// to the judge, which must then report it as Malformed rather than crash.
TMWBuffer answerOf(const std::string& data) {
  TMWBuffer b;
  try {
    b.LoadData(data);
  } catch (const MWBufferException&) {
  }
  return b;
}

// One row of the table: a judge wrapped so it has a common signature, the raw answer, and the
// verdict kind and server text it must give.
struct JudgeCase {
  const char* what;
  std::function<Verdict(TMWBuffer&)> judge;
  std::string data;
  Verdict::Kind kind;
  std::string serverText;
};

}  // namespace

TEST(CatalogueAnswers, StatusesAreJudgedPerRequest) {
  std::string s1, s2;
  std::vector<MailboxEntry> entries;
  // The judges that also return strings write them into s1 and s2, which all cases share. Only the
  // verdict is compared here.
  const auto upload = [](TMWBuffer& a) { return judgeUpload(a); };
  const auto logon = [](TMWBuffer& a) { return judgeLogon(a); };
  const auto fxrep = [&](TMWBuffer& a) { return judgeFxInitAnalysis(a, s1, s2); };
  const auto guolurep = [&](TMWBuffer& a) { return judgeFxInitTranscription(a, s1); };
  const auto getdata = [&](TMWBuffer& a) { return judgeGetData(a, s1); };
  const auto fxdata = [&](TMWBuffer& a) { return judgeRemoteGetFxData(a, s1); };
  const auto guolu = [&](TMWBuffer& a) { return judgeGetGuoluData(a, s1, s2); };
  const std::string refusedText = "\xC3\xDC\xC2\xEB\xB4\xED";  // 密码错
  // The rules each case fixes. An upload is refused only on "0", while a logon succeeds only on
  // "1". An empty status is Malformed. An analysis initialisation needs a four-digit year and an
  // archive field, but a transcription initialisation accepts an empty year.
  const JudgeCase cases[] = {
      {"upload accepted", upload, records({{"1"}}), Verdict::Success, ""},
      {"upload: any status but 0", upload, records({{"OK"}}), Verdict::Success, ""},
      {"upload refused", upload, records({{"0", refusedText}}), Verdict::Refused, refusedText},
      {"upload refused without text", upload, records({{"0"}}), Verdict::Refused, ""},
      {"upload: empty answer", upload, "", Verdict::Malformed, ""},
      {"upload: empty status", upload, records({{""}}), Verdict::Malformed, ""},
      {"upload: damaged", upload, "\x7F\x12\x14"
                                  "1\x7FZ\x12\x14\x14",
       Verdict::Malformed, ""},
      {"logon", logon, records({{"1"}}), Verdict::Success, ""},
      {"logon: only 1 is success", logon, records({{"2", "no"}}), Verdict::Refused, "no"},
      {"logon: empty answer", logon, "", Verdict::Malformed, ""},
      {"mailbox append", [](TMWBuffer& a) { return judgeMailboxAppend(a); }, records({{"0", "x"}}),
       Verdict::Refused, "x"},
      {"delete data", [](TMWBuffer& a) { return judgeDeleteData(a); }, records({{"1"}}), Verdict::Success, ""},
      {"user registration", [](TMWBuffer& a) { return judgeUserReg(a); }, records({{"1"}}), Verdict::Success,
       ""},
      {"fxrep", fxrep, records({{"1", "2002", "ZIP"}}), Verdict::Success, ""},
      {"fxrep refused", fxrep, records({{"0", "no"}}), Verdict::Refused, "no"},
      {"fxrep: year not 4 digits", fxrep, records({{"1", "../x", "ZIP"}}), Verdict::Malformed, ""},
      {"fxrep: no archive", fxrep, records({{"1", "2002"}}), Verdict::Malformed, ""},
      {"fxrep: empty answer", fxrep, "", Verdict::Malformed, ""},
      {"guolurep", guolurep, records({{"1", "", "ZIP"}}), Verdict::Success, ""},
      {"guolurep: no archive", guolurep, records({{"1", "2002"}}), Verdict::Malformed, ""},
      {"getdata", getdata, records({{"1", "PKG"}}), Verdict::Success, ""},
      {"getdata: no package", getdata, records({{"1"}}), Verdict::Malformed, ""},
      {"fx data", fxdata, records({{"1", "DBF"}}), Verdict::Success, ""},
      {"fx data refused", fxdata, records({{"0", "busy"}}), Verdict::Refused, "busy"},
      {"guolu data", guolu, records({{"1", "VT", "VM"}}), Verdict::Success, ""},
      {"guolu data: one table only", guolu, records({{"1", "VT"}}), Verdict::Malformed, ""},
  };
  for (const JudgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh buffer is built for each case, so a judge that reads or moves through the answer
    // cannot affect the next case.
    TMWBuffer answer = answerOf(c.data);
    const Verdict v = c.judge(answer);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.serverText, c.serverText);
  }
}

TEST(CatalogueAnswers, ResultsAreReadFromTheAnswer) {
  std::string year, archive, total, vttal, vmsele, package;
  TMWBuffer fx = answerOf(records({{"1", "2002", "PK\x7FN"}}));
  ASSERT_TRUE(judgeFxInitAnalysis(fx, year, archive).ok());
  EXPECT_EQ(year, "2002");
  EXPECT_EQ(archive, std::string("PK\0", 3));

  TMWBuffer guolu = answerOf(records({{"1", "VTTAL", "VMSELE"}}));
  ASSERT_TRUE(judgeGetGuoluData(guolu, vttal, vmsele).ok());
  EXPECT_EQ(vttal, "VTTAL");
  EXPECT_EQ(vmsele, "VMSELE");

  // A field of 0x7F 0x7F comes back as a single 0x7F byte.
  TMWBuffer data = answerOf(records({{"1", "\x7F\x7F"}}));
  ASSERT_TRUE(judgeGetData(data, package).ok());
  EXPECT_EQ(package, "\x7F");

  // A refusal shows the server's text unchanged; a damaged answer our own.
  TMWBuffer refused = answerOf(records({{"0", "\xC3\xDC\xC2\xEB\xB4\xED"}}));
  // The server's GB2312 refusal text is shown decoded and otherwise unchanged. An answer that
  // fails to load shows kMalformedAnswerText instead.
  EXPECT_EQ(judgeUpload(refused).message(), QString::fromUtf8("密码错"));
  TMWBuffer empty = answerOf("");
  EXPECT_EQ(judgeUpload(empty).message(), QString::fromUtf8(kMalformedAnswerText));
}

TEST(CatalogueAnswers, MailboxListingFillsSevenFieldsPerPackage) {
  std::vector<MailboxEntry> entries(1);
  TMWBuffer none = answerOf(records({{"1"}}));
  ASSERT_TRUE(judgeGetInfo(none, entries).ok());
  EXPECT_TRUE(entries.empty());  // the local list is emptied

  // The first record is the status. Each later record is one package. A record shorter than seven
  // fields, like the second here, is filled up with empty strings.
  TMWBuffer two = answerOf(records({{"1"}, {"U1", "N1", "K1", "D1", "C1", "T1", "1"}, {"U2", "N2"}}));
  ASSERT_TRUE(judgeGetInfo(two, entries).ok());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].fields[6], "1");
  EXPECT_EQ(entries[1].fields[1], "N2");
  EXPECT_EQ(entries[1].fields[2], "");
  EXPECT_EQ(entries[1].fields[6], "");

  TMWBuffer refused = answerOf(records({{"0", "bad password"}}));
  const Verdict v = judgeGetInfo(refused, entries);
  EXPECT_EQ(v.kind, Verdict::Refused);
  EXPECT_EQ(v.serverText, "bad password");
  EXPECT_TRUE(entries.empty());
}

TEST_F(CatalogueTest, AnUploadGoesOnTheWireAsOneLineAndItsAnswerIsJudged) {
  testsupport::FakeAppServer server;
  server.answer("OK", QByteArray::fromStdString(records({{"1"}})));
  const QString package = dir.filePath("P.PKG");
  writeFile(package, "DATA");
  ASSERT_TRUE(prepareUpload(client, {server.host(), "B", "U", "N", UploadKind::BaseDirect, "T", "C",
                                     package.toStdString(), QDateTime(QDate(2002, 5, 13), QTime(14, 5))}));
  // The port is set after the request is prepared, so prepareUpload does not set it. The host
  // comes from the fake server.
  client.SetPort(QString::number(server.port()));
  int error = -1;
  client.OnRequestDone = [&](TAppSrvClient&, int e) { error = e; };
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(testsupport::waitUntil([&] { return error >= 0; }));
  EXPECT_EQ(error, 0);
  ASSERT_EQ(server.requests().size(), 1);
  // On the wire, the request is the function code, one space, the escaped payload and CR LF, all
  // on one line.
  EXPECT_EQ(server.requests()[0],
            QByteArray::fromStdString("UPLOAD " + records({{"B", "U", "N", kBaseDirectKind, "T", "C", "DATA", kSentAt}}) +
                                      "\r\n"));
  EXPECT_TRUE(judgeUpload(*client.Answer()).ok());
}
