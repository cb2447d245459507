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
  if (current_) current_->abort();
}

quint16 FakeAppServer::port() const { return server_->serverPort(); }

void FakeAppServer::answer(const QByteArray& status, const QByteArray& data) {
  script_.push_back({Step::Raw, {status + ' ' + data + "\r\n"}});
}
void FakeAppServer::reply(const QByteArray& raw) { script_.push_back({Step::Raw, {raw}}); }
void FakeAppServer::replyInPieces(const QList<QByteArray>& pieces) { script_.push_back({Step::Pieces, pieces}); }
void FakeAppServer::replyThenClose(const QByteArray& raw) { script_.push_back({Step::RawThenClose, {raw}}); }
void FakeAppServer::silence() { script_.push_back({Step::Silence, {}}); }
void FakeAppServer::closeConnection() { script_.push_back({Step::Close, {}}); }

void FakeAppServer::sendNow(const QByteArray& raw) {
  if (!current_) return;
  current_->write(raw);
  current_->flush();
}

void FakeAppServer::dropConnection() {
  if (current_) current_->disconnectFromHost();
}

void FakeAppServer::onNewConnection() {
  while (QTcpSocket* s = server_->nextPendingConnection()) {
    ++connections_;
    if (current_) current_->abort();
    current_ = s;
    pending_.clear();
    connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    if (!banner.isEmpty()) {
      s->write(banner);
      s->flush();
    }
  }
}

void FakeAppServer::onReadyRead(QTcpSocket* s) {
  if (s != current_) return;
  pending_ += s->readAll();
  for (;;) {
    const qsizetype lf = pending_.indexOf('\n');
    if (lf < 0) return;
    const QByteArray line = pending_.left(lf + 1);
    if (keepRequests) requests_.append(line);
    pending_.remove(0, lf + 1);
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
    if (s != current_) return;
  }
}

void FakeAppServer::play(QTcpSocket* s, const Step& step) {
  switch (step.kind) {
    case Step::Raw:
      s->write(step.bytes.front());
      s->flush();
      break;
    case Step::Pieces:
      writePieces(s, step.bytes);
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

void FakeAppServer::writePieces(QPointer<QTcpSocket> s, QList<QByteArray> pieces) {
  if (!s || pieces.isEmpty()) return;
  s->write(pieces.takeFirst());
  s->flush();
  if (!pieces.isEmpty())
    QTimer::singleShot(20, this, [this, s, pieces] { writePieces(s, pieces); });
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return done();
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
