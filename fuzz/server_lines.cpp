// The client's framing of server lines over any bytes. The input's first
// byte chooses how the rest is cut into pieces; the rest is what a server
// sends on one connection: the banner line, then (after the client's request
// has arrived) the answer line and whatever follows. A loopback server of
// this process writes the pieces one at a time, each after the client has
// read the one before, and closes the connection when all are written.
//
// The client greets the banner with exactly its request line, takes the
// first whole line after it as the answer (status token, blanks, the answer
// buffer's data, read as TMWBuffer::LoadData reads it), ignores every line
// after it, and completes exactly once: with 0 when an answer line came,
// else as closed early.
#include "exchange/client/app_srv_client.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <string>

namespace {

using exchange::TAppSrvClient;

QTcpServer& loopbackServer() {
  static QTcpServer* server = [] {
    auto* s = new QTcpServer;
    FUZZ_CHECK(s->listen(QHostAddress::LocalHost, 0));
    return s;
  }();
  return *server;
}

// Runs the event loop until done() holds or ms have passed.
template <typename Done>
bool pump(Done done, int ms = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Piece lengths from a small generator seeded by the input's first byte:
// mostly short pieces, now and then a long one.
class Cutter {
 public:
  explicit Cutter(std::uint8_t seed) : state_(seed * 2654435761u + 1) {}
  std::size_t next() {
    state_ = state_ * 1103515245u + 12345u;
    const std::uint32_t r = state_ >> 16;
    return r % 8 == 0 ? 64 + r % 512 : 1 + r % 12;
  }

 private:
  std::uint32_t state_;
};

QByteArray withoutCr(QByteArray line) {
  if (line.endsWith('\r')) line.chop(1);
  return line;
}

}  // namespace

int fuzzServerLines(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzzing::QuietScope quiet;
  QTcpServer& server = loopbackServer();
  const QByteArray all(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  Cutter cut(data[0]);

  auto client = std::make_unique<TAppSrvClient>();
  client->SetServer(QStringLiteral("127.0.0.1"));
  client->SetPort(QString::number(server.serverPort()));
  client->SetTimeout(0);
  client->SetFunctionCode("FC");
  client->RequestBuffer().Rewrite();
  client->RequestBuffer().WriteRecord({std::string("user"), 7});
  const std::string payload(client->RequestBuffer().Payload());

  int doneCalls = 0;
  int doneError = -1;
  int banners = 0;
  QByteArray banner;
  client->OnRequestDone = [&](TAppSrvClient&, int error) {
    ++doneCalls;
    doneError = error;
  };
  client->OnBannerRcvd = [&](TAppSrvClient&, const QByteArray& line, bool&) {
    ++banners;
    banner = line;
  };
  FUZZ_CHECK(client->Send());
  FUZZ_CHECK(pump([&] { return server.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
  FUZZ_CHECK(peer != nullptr);
  // Every piece goes out at once (no waiting for the previous one's
  // acknowledgement).
  peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  FUZZ_CHECK(pump([&] { return client->GetConnected(); }));

  // Every arrival at the client (its own reader runs first).
  auto* socket = client->findChild<QTcpSocket*>();
  FUZZ_CHECK(socket != nullptr);
  int arrivals = 0;
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [&] { ++arrivals; });

  auto send = [&](const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
      const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(cut.next()), bytes.size() - at);
      const int before = arrivals;
      peer->write(bytes.mid(at, n));
      peer->flush();
      pump([&] { return arrivals != before && peer->bytesToWrite() == 0; }, 1000);
      at += n;
    }
  };

  // The banner, then the request line.
  const qsizetype bannerEnd = all.indexOf('\n');
  const QByteArray before = bannerEnd < 0 ? all : all.left(bannerEnd + 1);
  const QByteArray after = bannerEnd < 0 ? QByteArray() : all.mid(bannerEnd + 1);
  send(before);
  if (bannerEnd >= 0) {
    FUZZ_CHECK(pump([&] { return peer->canReadLine(); }));
    FUZZ_CHECK(banners == 1);
    FUZZ_CHECK(banner == withoutCr(all.left(bannerEnd)));
    const QByteArray request = peer->readLine();
    FUZZ_CHECK(request == QByteArray("FC ") + QByteArray::fromStdString(payload) + "\r\n");
  } else {
    FUZZ_CHECK(banners == 0);
  }

  // The answer, and what comes after it; then the server closes.
  send(after);
  const qsizetype answerEnd = after.indexOf('\n');
  if (answerEnd < 0) peer->disconnectFromHost();
  FUZZ_CHECK(pump([&] { return doneCalls > 0; }));
  if (answerEnd >= 0) {
    FUZZ_CHECK(doneError == exchange::kAppSrvOk);
    const QByteArray line = withoutCr(after.left(answerEnd));
    const qsizetype blank = line.indexOf(' ');
    QByteArray status = blank < 0 ? line : line.left(blank);
    QByteArray rest = blank < 0 ? QByteArray() : line.mid(blank);
    while (rest.startsWith(' ')) rest.remove(0, 1);
    FUZZ_CHECK(client->ReplyStatus() == status.toStdString());
    exchange::TMWBuffer expected;
    std::string why;
    try {
      expected.LoadData(std::string_view(rest.constData(), static_cast<std::size_t>(rest.size())));
    } catch (const std::exception& e) {
      why = e.what();
    }
    FUZZ_CHECK(client->AnswerError() == why);
    if (why.empty()) FUZZ_CHECK(client->Answer()->Data() == expected.Data());
    // Lines after the answer are nobody's: the request stays answered once.
    peer->disconnectFromHost();
    pump([&] { return !client->GetConnected(); }, 1000);
  } else {
    FUZZ_CHECK(doneError == exchange::kAppSrvClosedEarly);
  }
  QCoreApplication::processEvents();
  FUZZ_CHECK(doneCalls == 1);
  FUZZ_CHECK(!client->Pending());
  client.reset();
  peer.reset();
  QCoreApplication::processEvents();
  return 0;
}
