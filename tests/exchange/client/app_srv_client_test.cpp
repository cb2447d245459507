// The application-server client against the fake server: the banner, the
// literal request line, the answer, and every way a request can end.
#include "exchange/client/app_srv_client.h"
#include "exchange/requests/request_support.h"
#include "support/fake_app_server.h"
#include "support/scripted_seam.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using exchange::TAppSrvClient;
using testsupport::FakeAppServer;
using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

// The payload of a request buffer that was rewritten with no fields. It is the text that follows
// the function code on a request line with no arguments.
const QByteArray kEmpty("\x7F\x12\x14\x14\x14");
// An answer buffer: status "1", then "ok".
const QByteArray kOkAnswer("\x7F\x12\x14"
                           "1\x12ok\x12\x14\x14");

// Each test gets its own fake server and a client pointed at it. The handlers record every
// completion code in done, and every connect, close and completion in events, in the order they
// happen.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client.SetServer(server.host());
    client.SetPort(QString::number(server.port()));
    // Each completion is written both to done, for counting, and to events, so tests can check
    // where it falls among the session events.
    client.OnRequestDone = [this](TAppSrvClient&, int error) {
      done.push_back(error);
      events.push_back("done " + std::to_string(error));
    };
    client.OnSessionClosed = [this](TAppSrvClient&, int error) {
      events.push_back("closed " + std::to_string(error));
    };
    client.OnSessionConnected = [this](TAppSrvClient&, int error) {
      events.push_back("connected " + std::to_string(error));
    };
  }

  // A request with function code `code` and one field.
  void request(const std::string& code, const std::string& field = {}) {
    client.SetFunctionCode(code);
    // The request buffer is emptied first so that nothing from an earlier request is sent again.
    // With no field given, the request carries only the empty buffer.
    client.RequestBuffer().Rewrite();
    if (!field.empty()) client.RequestBuffer().WriteFields(true, {field});
  }

  // Returns what waitUntil returns, once at least n requests have completed.
  bool waitDone(std::size_t n) {
    return waitUntil([&] { return done.size() >= n; });
  }

  FakeAppServer server;
  TAppSrvClient client;
  std::vector<int> done;
  std::vector<std::string> events;
};

}  // namespace

TEST_F(ClientTest, WaitsForTheBannerThenSendsOneLiteralLineAndReadsTheAnswer) {
  // With no banner, the server sends nothing until sendNow. This lets the test check that the
  // client holds the request back until the banner arrives.
  server.banner.clear();
  server.answer("1", kOkAnswer);
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitUntil([&] { return client.GetConnected(); }));
  // Gives the client time to send too early before the test checks that the server received
  // nothing.
  spinEvents(150);
  EXPECT_TRUE(server.requests().isEmpty());  // nothing before the banner
  EXPECT_EQ(client.State(), exchange::cstConnecting);

  server.sendNow("WELCOME 1.0\r\n");
  ASSERT_TRUE(waitDone(1));
  ASSERT_EQ(server.requests().size(), 1);
  // A request is sent as one line: the function code, a single blank, the raw buffer payload and
  // CR LF.
  EXPECT_EQ(server.requests()[0], "LOGON " + kEmpty + "\r\n");
  EXPECT_EQ(done, std::vector<int>{0});
  EXPECT_EQ(client.ReplyStatus(), "1");
  EXPECT_EQ(client.State(), exchange::cstReady);
  exchange::TMWBuffer& answer = *client.Answer();
  EXPECT_EQ(answer.GetFields(0), "1");
  EXPECT_EQ(answer.GetFields(1), "ok");
  EXPECT_TRUE(client.AnswerError().empty());
}

TEST_F(ClientTest, ASecondRequestGoesOutAtOnceOnTheSameConnection) {
  // Answers are queued and handed out in order, one for each request received.
  server.answer("1", kOkAnswer);
  server.answer("1", QByteArray("\x7F\x12\x14"
                                "1\x12second\x12\x14\x14"));
  request("DATAPACKAGE", "GETINFO");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  request("DATAPACKAGE", "GETDATA");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(2));
  // One connection for two requests shows that the second Send reuses the open connection.
  EXPECT_EQ(server.connectionCount(), 1);
  ASSERT_EQ(server.requests().size(), 2);
  EXPECT_EQ(server.requests()[1], "DATAPACKAGE \x7F\x12\x14GETDATA\x12\x14\x14\r\n");
  EXPECT_EQ(client.Answer()->GetFields(1), "second");
  EXPECT_EQ(done, (std::vector<int>{0, 0}));
}

TEST_F(ClientTest, AnswerLinesInPiecesLongOrWithoutDataAreReadWhole) {
  // In pieces, the CR LF split too.
  server.replyInPieces({"1 \x7F\x12\x14", "1\x12pie", "ces\x12\x14\x14\r", "\n"});
  // Very long: a 3 MB field.
  const std::string big(3 * 1024 * 1024, 'B');
  // A field of 3 MB, to show that a long line is read whole rather than cut at some buffer size.
  server.answer("1", QByteArray("\x7F\x12\x14" "1\x12") + QByteArray::fromStdString(big) + "\x12\x14\x14");
  // Several blanks after the status; then a status alone.
  server.reply("1   " + kOkAnswer + "\r\n");
  // A line with a status and no buffer still completes without error. The answer then has data,
  // holds no record and reads field 0 as empty.
  server.reply("STATUS\r\n");

  request("A");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  EXPECT_EQ(client.Answer()->GetFields(1), "pieces");
  request("B");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(2));
  EXPECT_EQ(client.Answer()->GetFields(1), big);
  request("C");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(3));
  EXPECT_EQ(client.Answer()->GetFields(1), "ok");
  request("D");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(4));
  EXPECT_EQ(client.ReplyStatus(), "STATUS");
  EXPECT_TRUE(client.Answer()->HasData());
  EXPECT_TRUE(client.Answer()->GetEof());
  EXPECT_EQ(client.Answer()->GetFields(0), "");
  EXPECT_EQ(done, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(ClientTest, ConnectionRefusedCompletesOnceWithTheError) {
  // The test binds a free local port and releases it, so connecting to that port is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  client.SetPort(QString::number(port));
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  spinEvents(100);
  EXPECT_EQ(done, std::vector<int>{exchange::kAppSrvConnectionRefused});
  // The refusal reaches OnSessionConnected with the same code that OnRequestDone gets.
  EXPECT_EQ(events.front(), "connected " + std::to_string(exchange::kAppSrvConnectionRefused));
}

TEST_F(ClientTest, ClosedMidAnswerCompletesOnceWithClosedEarly) {
  server.replyThenClose("1 \x7F\x12\x14"
                        "1\x12par");
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  spinEvents(100);
  EXPECT_EQ(done, std::vector<int>{exchange::kAppSrvClosedEarly});
  // The close is reported first, then one completion with kAppSrvClosedEarly, whose value appears
  // as 10004.
  EXPECT_EQ(events, (std::vector<std::string>{"connected 0", "closed 0", "done 10004"}));
}

TEST_F(ClientTest, AnAnswerFollowedByTheCloseCompletesExactlyOnce) {
  // The answer and the close arrive together; the request must complete once with 0, not a second
  // time for the close.
  server.replyThenClose("1 " + kOkAnswer + "\r\n");
  request("USERREG");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  ASSERT_TRUE(waitUntil([&] { return !client.GetConnected(); }));
  spinEvents(150);
  EXPECT_EQ(done, std::vector<int>{0});
  EXPECT_EQ(client.Answer()->GetFields(1), "ok");

  // A new Send starts over with a new connection and a new banner.
  server.answer("1", kOkAnswer);
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(2));
  EXPECT_EQ(server.connectionCount(), 2);
  EXPECT_EQ(done, (std::vector<int>{0, 0}));
}

TEST_F(ClientTest, AnAnswerThatKeepsComingNeverTimesOut) {
  // Eight pieces 100 ms apart: the whole answer takes three times the
  // time-out, but the line is never silent that long.
  client.SetTimeout(300);
  QList<QByteArray> pieces;
  const QByteArray line = "1 " + kOkAnswer + "\r\n";
  // Rounding the step up means the pieces cover the whole line with at most eight of them.
  for (qsizetype at = 0, step = (line.size() + 7) / 8; at < line.size(); at += step) pieces << line.mid(at, step);
  server.replyInPieces(pieces, 100);
  request("REMOTEGETFXDATA");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  EXPECT_EQ(done, std::vector<int>{0});
  EXPECT_EQ(client.Answer()->GetFields(1), "ok");
}

TEST_F(ClientTest, NoAnswerInTimeCompletesWithATimeOutAndDropsTheConnection) {
  client.SetTimeout(300);
  // The server reads requests but never answers, so only the client's time-out can end the
  // request.
  server.silence();
  request("REMOTEGETFXDATA");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  EXPECT_EQ(done, std::vector<int>{exchange::kAppSrvTimedOut});
  ASSERT_TRUE(waitUntil([&] { return !client.GetConnected(); }));
  // The dropped connection reports why it ended.
  EXPECT_EQ(events, (std::vector<std::string>{"connected 0", "closed 10060", "done 10060"}));
  // A late answer can never be taken for the next request's.
  server.sendNow("1 " + kOkAnswer + "\r\n");
  // Restores the default time-out so that the second request is not cut short.
  client.SetTimeout(TAppSrvClient::kDefaultTimeoutMs);
  server.answer("1", QByteArray("\x7F\x12\x14" "1\x12" "fresh\x12\x14\x14"));
  request("REMOTEGETFXDATA");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(2));
  EXPECT_EQ(client.Answer()->GetFields(1), "fresh");
  EXPECT_EQ(done, (std::vector<int>{exchange::kAppSrvTimedOut, 0}));
}

TEST_F(ClientTest, ASecondSendWhileOneIsOutstandingIsRefused) {
  // The answer comes in two pieces, so the first request is still outstanding when the second Send
  // is tried.
  server.replyInPieces({"1 " + kOkAnswer.left(4), kOkAnswer.mid(4) + "\r\n"});
  request("LOGON", "first");
  ASSERT_TRUE(client.Send());
  request("LOGON", "second");
  EXPECT_FALSE(client.Send());
  EXPECT_EQ(client.LastError(), "TAppSrvClient.Send: a request is still outstanding");
  ASSERT_TRUE(waitDone(1));
  spinEvents(100);
  EXPECT_EQ(done, std::vector<int>{0});
  // Only the first request reached the server; the refused Send sent nothing.
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_TRUE(server.requests()[0].contains("first"));
}

TEST_F(ClientTest, LinesNobodyAskedForAreIgnored) {
  // A second line right behind the answer, and an unasked line sent later while idle, must neither
  // change the answer nor complete a request.
  server.reply("1 " + kOkAnswer + "\r\nEXTRA \x7F\x12\x14" "X\x12\x14\x14\r\n");
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  server.sendNow("0 \x7F\x12\x14" "0\x12unasked\x12\x14\x14\r\n");
  spinEvents(150);
  EXPECT_EQ(done, std::vector<int>{0});
  EXPECT_EQ(client.Answer()->GetFields(1), "ok");

  server.answer("1", QByteArray("\x7F\x12\x14" "1\x12" "mine\x12\x14\x14"));
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(2));
  EXPECT_EQ(client.Answer()->GetFields(1), "mine");
}

TEST_F(ClientTest, BytesSentBeforeTheRequestAreNeverTheAnswer) {
  // A second line right behind the banner, and the start of a line while idle.
  server.banner = "HELLO\r\n0 \x7F\x12\x14" "0\x12" "early\x12\x14\x14\r\n";
  server.answer("1", kOkAnswer);
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  EXPECT_EQ(client.Answer()->GetFields(1), "ok");

  // Half a line is sent while the client is idle; the next request must still read only its own
  // answer.
  server.sendNow("0 \x7F\x12");
  spinEvents(100);
  server.answer("1", QByteArray("\x7F\x12\x14" "1\x12" "next\x12\x14\x14"));
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(2));
  EXPECT_EQ(client.Answer()->GetFields(1), "next");
  EXPECT_EQ(done, (std::vector<int>{0, 0}));
}

TEST_F(ClientTest, LooseAnswersAreReadUpToTheirEnd) {
  // Each answer is kept as received, with its payload unchanged, and none of them counts as an
  // error.
  const QByteArray answers[] = {
      "\x7F\x12\x14" "1\x12ok\x12\x14",                               // no end mark
      "\x7F\x12\x14" "1\x12ok\x12\x14\x14" "0\x12late\x12\x14\x14",  // bytes after the end mark
      "\x7F\x12\x14",                                                 // only the declaration
  };
  for (const QByteArray& a : answers) server.answer("1", a);
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    SCOPED_TRACE(i);
    request("LOGON");
    ASSERT_TRUE(client.Send());
    ASSERT_TRUE(waitDone(i + 1));
    exchange::TMWBuffer& answer = *client.Answer();
    EXPECT_TRUE(client.AnswerError().empty());
    ASSERT_TRUE(answer.HasData());
    EXPECT_EQ(answer.Payload(), answers[i].toStdString());
    // With OneIsSuccess, the first field "1" of the first record is judged a success. An answer
    // with no record has no status and is judged Malformed.
    const auto verdict = exchange::requests::judgeStatus(answer, exchange::requests::StatusRule::OneIsSuccess);
    if (i < 2) {
      EXPECT_TRUE(verdict.ok());
      EXPECT_EQ(answer.GetFields(1), "ok");
      EXPECT_EQ(answer.GetRecordCount(), 1);
    } else {
      EXPECT_EQ(verdict.kind, exchange::requests::Verdict::Malformed);  // no record, no status
      EXPECT_TRUE(answer.GetEof());
    }
  }
  EXPECT_EQ(done, (std::vector<int>{0, 0, 0}));
}

TEST_F(ClientTest, ADamagedAnswerLeavesNoDataAndIsJudgedMalformed) {
  // The transport still completes with 0. The decode failure appears only through HasData and
  // AnswerError, and judgeStatus turns it into Malformed.
  server.answer("1", "\x7F\x12\x14" "1\x12o\x7FZk\x12\x14\x14");  // an escape that means nothing
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  EXPECT_EQ(done, std::vector<int>{0});
  EXPECT_FALSE(client.Answer()->HasData());
  EXPECT_EQ(client.AnswerError(), "Data corrupted: Invalid escape sequence '$90'");
  EXPECT_EQ(exchange::requests::judgeStatus(*client.Answer(), exchange::requests::StatusRule::ZeroIsRefusal).kind,
            exchange::requests::Verdict::Malformed);
}

TEST_F(ClientTest, ClosingWhileIdleOnlyReportsTheClose) {
  server.answer("1", kOkAnswer);
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitDone(1));
  server.dropConnection();
  ASSERT_TRUE(waitUntil([&] { return !client.GetConnected(); }));
  spinEvents(100);
  // The close arrives after the completion, so it is only reported as a session close and no
  // completion is added.
  EXPECT_EQ(events, (std::vector<std::string>{"connected 0", "done 0", "closed 0"}));
}

TEST_F(ClientTest, CloseWhileWaitingCompletesWithClosedEarly) {
  server.silence();
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
  // Closing from the client while the request waits completes it with kAppSrvClosedEarly, as the
  // last event.
  client.Close();
  ASSERT_TRUE(waitDone(1));
  spinEvents(100);
  EXPECT_EQ(done, std::vector<int>{exchange::kAppSrvClosedEarly});
  EXPECT_EQ(events.back(), "done 10004");
}

TEST_F(ClientTest, RefusedSendsNeverReachTheServer) {
  exchange::TMWBuffer* own = client.Answer();
  // Three refusals in a row: no answer buffer assigned, a function code with a blank, and a port
  // that is not a number. None of them connects or calls OnRequestDone.
  client.SetAnswer(nullptr);
  request("LOGON");
  EXPECT_FALSE(client.Send());
  EXPECT_EQ(client.LastError(), "TAppSrvClient.Send: Answer property not assigned");
  client.SetAnswer(own);
  request("LOG ON");
  EXPECT_FALSE(client.Send());
  request("LOGON");
  client.SetPort("port");
  EXPECT_FALSE(client.Send());
  spinEvents(100);
  EXPECT_EQ(server.connectionCount(), 0);
  EXPECT_TRUE(done.empty());
}

TEST_F(ClientTest, AnExceptionInAHandlerIsShownAndStaysInTheClient) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped(seam);
  // The handler throws. The client catches it and shows the text as a system error through the
  // seam instead of passing it on.
  client.OnRequestDone = [](TAppSrvClient&, int) { throw exchange::MWBufferException("No data available"); };
  server.answer("1", kOkAnswer);
  request("LOGON");
  ASSERT_TRUE(client.Send());
  ASSERT_TRUE(waitUntil([&] { return seam.count(testsupport::SeamEvent::SystemError) == 1; }));
  EXPECT_EQ(seam.lastText(), "No data available");
}

TEST(ClientLifetime, AClientDestroyedWithACompletionPostedReportsNothingLater) {
  FakeAppServer server;
  server.silence();
  int calls = 0;
  auto* client = new TAppSrvClient;
  client->SetServer(server.host());
  client->SetPort(QString::number(server.port()));
  client->OnRequestDone = [&](TAppSrvClient&, int) { ++calls; };
  client->SetFunctionCode("LOGON");
  client->RequestBuffer().Rewrite();
  ASSERT_TRUE(client->Send());
  ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
  // Close clears Pending at once. The completion it posts must not run after the client is
  // deleted, which is why calls stays 0.
  client->Close();  // the completion is posted ...
  EXPECT_FALSE(client->Pending());
  delete client;  // ... and its window goes away before it runs
  spinEvents(100);
  EXPECT_EQ(calls, 0);
}
