/*
 * A local TCP server for tests whose answers come from a script queued before the requests arrive.
 * Each accepted socket gets an entry in pending_ that collects its unread bytes. Bytes are cut
 * into lines at each LF. Each line takes the next Step from the front of script_, or goes to
 * responder once the script is empty. Steps become writes, timed pieces, silence or a disconnect.
 * waitUntil and spinEvents run the Qt event loop from test code so that all of this can happen.
 */
#include "support/fake_app_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace testsupport {

FakeAppServer::FakeAppServer() : FakeAppServer(0) {}

FakeAppServer::FakeAppServer(quint16 port) : server_(new QTcpServer(this)) {
  server_->listen(QHostAddress::LocalHost, port);
  connect(server_, &QTcpServer::newConnection, this, &FakeAppServer::onNewConnection);
}

bool FakeAppServer::listening() const { return server_->isListening(); }

FakeAppServer::~FakeAppServer() {
  // Aborts each connection still in pending_, dropping any bytes not yet sent instead of waiting
  // for them to go out.
  for (QTcpSocket* s : pending_.keys()) s->abort();
}

quint16 FakeAppServer::port() const { return server_->serverPort(); }

void FakeAppServer::answer(const QByteArray& status, const QByteArray& data) {
  // For example, answer("1", "x") queues the bytes "1 x\r\n".
  script_.push_back({Step::Raw, {status + ' ' + data + "\r\n"}});
}
void FakeAppServer::reply(const QByteArray& raw) { script_.push_back({Step::Raw, {raw}}); }
void FakeAppServer::replyInPieces(const QList<QByteArray>& pieces, int intervalMs) {
  script_.push_back({Step::Pieces, pieces, intervalMs});
}
void FakeAppServer::replyThenClose(const QByteArray& raw) { script_.push_back({Step::RawThenClose, {raw}}); }
void FakeAppServer::silence() { script_.push_back({Step::Silence, {}}); }
void FakeAppServer::closeConnection() { script_.push_back({Step::Close, {}}); }

void FakeAppServer::sendNow(const QByteArray& raw) {
  // current_ is a QPointer, so it is null once the newest socket has been deleted, and then
  // nothing is sent.
  if (!current_) return;
  current_->write(raw);
  current_->flush();
}

void FakeAppServer::dropConnection() {
  if (current_) current_->disconnectFromHost();
}

void FakeAppServer::onNewConnection() {
  while (QTcpSocket* s = server_->nextPendingConnection()) {
    // Earlier connections stay open: clients with connections of their own
    // (the control and its registration form) talk to it at the same time.
    ++connections_;
    current_ = s;
    pending_.insert(s, QByteArray());
    connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
    connect(s, &QTcpSocket::disconnected, this, [this, s] {
      pending_.remove(s);
      s->deleteLater();
    });
    if (!banner.isEmpty()) {
      s->write(banner);
      s->flush();
    }
  }
}

void FakeAppServer::onReadyRead(QTcpSocket* s) {
  // A socket that has disconnected has already left pending_, so a late readyRead for it is
  // ignored.
  if (!pending_.contains(s)) return;
  pending_[s] += s->readAll();
  for (;;) {
    // The reference is fetched anew each turn, because a played Close step can disconnect s and
    // its disconnected handler then erases the entry.
    QByteArray& pending = pending_[s];
    const qsizetype lf = pending.indexOf('\n');
    if (lf < 0) return;
    const QByteArray line = pending.left(lf + 1);
    if (keepRequests) requests_.append(line);
    pending.remove(0, lf + 1);
    // With the script used up, the line goes to responder; no responder or an empty answer means
    // silence, and the loop moves on to the next line.
    if (script_.empty()) {
      if (responder) {
        const QByteArray answer = responder(line);
        if (!answer.isEmpty()) play(s, {Step::Raw, {answer}});
      }
      continue;
    }
    const Step step = script_.front();
    script_.pop_front();
    play(s, step);
    // Stops once play closed the socket, leaving its remaining lines unanswered.
    if (!pending_.contains(s)) return;
  }
}

void FakeAppServer::play(QTcpSocket* s, const Step& step) {
  switch (step.kind) {
    case Step::Raw:
      s->write(step.bytes.front());
      s->flush();
      break;
    case Step::Pieces:
      writePieces(s, step.bytes, step.intervalMs);
      break;
    case Step::Silence:
      break;
    case Step::Close:
      s->disconnectFromHost();
      break;
    case Step::RawThenClose:
      s->write(step.bytes.front());
      s->flush();
      s->disconnectFromHost();
      break;
  }
}

void FakeAppServer::writePieces(QPointer<QTcpSocket> s, QList<QByteArray> pieces, int intervalMs) {
  // The QPointer copy carried by the timer lambda turns null if the socket is deleted between
  // pieces, and the rest are then dropped; three pieces at 20 ms go out at 0, 20 and 40 ms.
  if (!s || pieces.isEmpty()) return;
  s->write(pieces.takeFirst());
  s->flush();
  if (!pieces.isEmpty())
    QTimer::singleShot(intervalMs, this, [this, s, pieces, intervalMs] { writePieces(s, pieces, intervalMs); });
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    // done() is checked once more at the deadline, so a condition met during the last pass still
    // counts.
    if (t.elapsed() > timeoutMs) return done();
    // Each turn handles events for up to 20 ms, then sleeps 1 ms so the wait does not spin hot.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

void spinEvents(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

}  // namespace testsupport
