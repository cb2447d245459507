#pragma once
// A small application server for tests, on 127.0.0.1 at an ephemeral port.
// It serves every connection opened to it at the same time ("the current
// connection" below is the newest). On every new connection it sends its
// banner line; it records every request line byte for byte (CR LF included)
// and answers each, on the connection it came on, from a script the test
// gives it, in order: a status token with answer data, raw bytes, bytes in
// pieces written at separate turns of the event loop, silence, or a closed
// connection. With the script empty it stays silent. Unsolicited bytes can
// be sent at any time.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

class FakeAppServer : public QObject {
 public:
  FakeAppServer();
  // Listening on the given port of 127.0.0.1 (0: an ephemeral one); see
  // listening() for whether it could.
  explicit FakeAppServer(quint16 port);
  bool listening() const;
  ~FakeAppServer() override;

  quint16 port() const;
  QString host() const { return QStringLiteral("127.0.0.1"); }

  // Sent on every new connection; empty: no banner at all.
  QByteArray banner = "FAKE APPLICATION SERVER 1.0\r\n";

  // Script entries, one per request line.
  void answer(const QByteArray& status, const QByteArray& data);  // status, blank, data, CR LF
  void reply(const QByteArray& raw);
  // The pieces go out intervalMs apart.
  void replyInPieces(const QList<QByteArray>& pieces, int intervalMs = 20);
  void replyThenClose(const QByteArray& raw);
  void silence();
  void closeConnection();

  // Bytes to the current connection now, asked for or not.
  void sendNow(const QByteArray& raw);
  // Closes the current connection now.
  void dropConnection();

  // Answers a request line (CR LF included) when the script is empty: the
  // raw bytes to send back (empty: no answer). Unset: silence.
  std::function<QByteArray(const QByteArray& line)> responder;
  // Whether request lines are kept in requests() (a long-running server
  // keeps none).
  bool keepRequests = true;

  const QList<QByteArray>& requests() const { return requests_; }
  int connectionCount() const { return connections_; }

 private:
  struct Step {
    enum Kind { Raw, Pieces, Silence, Close, RawThenClose } kind;
    QList<QByteArray> bytes;
    int intervalMs = 20;
  };
  void onNewConnection();
  void onReadyRead(QTcpSocket* s);
  void play(QTcpSocket* s, const Step& step);
  void writePieces(QPointer<QTcpSocket> s, QList<QByteArray> pieces, int intervalMs);

  QTcpServer* server_;
  QPointer<QTcpSocket> current_;              // the newest connection
  QHash<QTcpSocket*, QByteArray> pending_;    // open connections and their unread bytes
  std::deque<Step> script_;
  QList<QByteArray> requests_;
  int connections_ = 0;
};

// Runs the event loop until done() holds or the time is up; done()'s value.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Runs the event loop for a while (to show that nothing more happens).
void spinEvents(int ms);

}  // namespace testsupport
