#include "exchange/client/app_srv_client.h"

#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>

namespace exchange {

namespace {

int errorNumber(QAbstractSocket::SocketError e) {
  switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return kAppSrvConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError: return kAppSrvClosedEarly;
    case QAbstractSocket::HostNotFoundError: return kAppSrvHostNotFound;
    case QAbstractSocket::SocketTimeoutError: return kAppSrvTimedOut;
    case QAbstractSocket::NetworkError: return kAppSrvNetworkDown;
    default: return kAppSrvSocketError;
  }
}

}  // namespace

TAppSrvClient::TAppSrvClient(QObject* parent)
    : QObject(parent), socket_(new QTcpSocket(this)), timer_(new QTimer(this)), server_(QStringLiteral("localhost")) {
  request_.SetDataBufferSize(1024);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &TAppSrvClient::onTimeout);
  connect(socket_, &QTcpSocket::connected, this, &TAppSrvClient::onConnected);
  connect(socket_, &QTcpSocket::disconnected, this, &TAppSrvClient::onDisconnected);
  connect(socket_, &QTcpSocket::readyRead, this, &TAppSrvClient::onReadyRead);
  connect(socket_, &QTcpSocket::bytesWritten, this, &TAppSrvClient::bytesMoved);
  connect(socket_, &QTcpSocket::errorOccurred, this, &TAppSrvClient::onSocketError);
  connect(socket_, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
    if (!pending_) return;
    if (s == QAbstractSocket::HostLookupState) state_ = cstDnsLookup;
    if (s == QAbstractSocket::ConnectingState) state_ = cstConnecting;
  });
}

TAppSrvClient::~TAppSrvClient() {
  // No event of a client that is going away.
  QObject::disconnect(socket_, nullptr, this, nullptr);
  timer_->stop();
  socket_->abort();
}

bool TAppSrvClient::GetConnected() const { return socket_->state() == QAbstractSocket::ConnectedState; }

template <typename F>
bool TAppSrvClient::guarded(F&& f) {
  QPointer<TAppSrvClient> self(this);
  try {
    f();
  } catch (const std::exception& e) {
    ui::seam().systemError(QCoreApplication::applicationName(), text::decode(e.what()));
  } catch (...) {
    ui::seam().systemError(QCoreApplication::applicationName(), QStringLiteral("Unknown error"));
  }
  return !self.isNull();
}

void TAppSrvClient::triggerError(int error, const std::string& message) {
  if (OnError) guarded([&] { OnError(*this, error, message); });
}

bool TAppSrvClient::Send() {
  lastError_.clear();
  if (!answer_) {
    lastError_ = "TAppSrvClient.Send: Answer property not assigned";
    return false;
  }
  if (pending_) {
    lastError_ = "TAppSrvClient.Send: a request is still outstanding";
    return false;
  }
  if (functionCode_.empty() || functionCode_.find_first_of(std::string_view(" \r\n\0", 4)) != std::string::npos) {
    lastError_ = "TAppSrvClient.Send: invalid function code";
    return false;
  }
  bool portOk = false;
  const quint16 port = port_.trimmed().toUShort(&portOk);
  if (!portOk || port == 0) {
    lastError_ = "TAppSrvClient.Send: invalid port";
    return false;
  }
  if (!request_.HasData() || request_.DataLength() <= request_.HeaderSize()) {
    lastError_ = "TAppSrvClient.Send: the request buffer holds no data";
    return false;
  }
  const std::string_view payload = request_.Payload();
  if (payload.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    lastError_ = "TAppSrvClient.Send: the request holds a line break";
    return false;
  }

  QPointer<TAppSrvClient> self(this);
  const bool open = GetConnected() && bannerReceived_;
  if (open) {
    // Lines the server sent while no request was outstanding are read (and
    // dropped) now, so they cannot pass for the answer to this request.
    readAvailable();
  } else if (socket_->state() != QAbstractSocket::UnconnectedState) {
    socket_->abort();  // a half-open connection without a banner starts again
  }
  if (!self) return false;

  // The line is taken now: what goes out is the request as it was at Send,
  // whatever the caller does with the buffer while the banner is awaited.
  outgoing_ = QByteArray::fromStdString(functionCode_);
  outgoing_ += ' ';
  outgoing_.append(payload.data(), qsizetype(payload.size()));
  outgoing_ += "\r\n";

  answer_->ResetForAnswer();
  replyStatus_.clear();
  answerError_.clear();
  pending_ = true;
  if (timeoutMs_ > 0) timer_->start(timeoutMs_);

  if (GetConnected() && bannerReceived_) {
    sendRequest();
    return true;
  }
  bannerReceived_ = false;
  received_.clear();
  scanned_ = 0;
  connected_ = false;
  closeError_ = 0;
  state_ = cstDnsLookup;
  socket_->connectToHost(server_, port);
  return true;
}

void TAppSrvClient::Close() {
  QPointer<TAppSrvClient> self(this);
  if (socket_->state() != QAbstractSocket::UnconnectedState) socket_->abort();
  if (!self) return;
  if (pending_) {
    triggerError(kAppSrvClosedEarly, "Session closed prematurely");
    finish(kAppSrvClosedEarly);
  }
  connected_ = false;
  bannerReceived_ = false;
  state_ = cstReady;
}

void TAppSrvClient::onConnected() {
  connected_ = true;
  bytesMoved();
  if (OnSessionConnected) guarded([&] { OnSessionConnected(*this, 0); });
}

void TAppSrvClient::onSocketError() {
  const QAbstractSocket::SocketError e = socket_->error();
  // Failures of an established connection end in onDisconnected, which
  // reports them. The peer closing its end is an orderly close (the socket
  // layer cannot tell it from a reset).
  if (connected_) {
    if (e != QAbstractSocket::RemoteHostClosedError && closeError_ == 0) closeError_ = errorNumber(e);
    return;
  }
  if (!pending_) return;
  const int code = errorNumber(e);
  if (e == QAbstractSocket::HostNotFoundError) {
    triggerError(code, "Dns Lookup Failed");
  } else {
    if (OnSessionConnected && !guarded([&] { OnSessionConnected(*this, code); })) return;
    triggerError(code, "Connection Failed");
  }
  finish(code);
}

void TAppSrvClient::onDisconnected() {
  QPointer<TAppSrvClient> self(this);
  // An answer that came with the close is still an answer.
  readAvailable();
  if (!self) return;
  connected_ = false;
  bannerReceived_ = false;
  received_.clear();
  scanned_ = 0;
  ++closeCount_;
  const int error = closeError_;
  closeError_ = 0;
  if (OnSessionClosed && !guarded([&] { OnSessionClosed(*this, error); })) return;
  if (pending_) {
    triggerError(kAppSrvClosedEarly, "Session closed prematurely");
    finish(kAppSrvClosedEarly);
  }
  state_ = cstReady;
}

void TAppSrvClient::onReadyRead() {
  bytesMoved();
  readAvailable();
}

void TAppSrvClient::bytesMoved() {
  if (pending_ && timeoutMs_ > 0) timer_->start(timeoutMs_);
}

void TAppSrvClient::readAvailable() {
  if (socket_->bytesAvailable() > 0) received_.append(socket_->readAll());
  if (reading_) return;  // an event handler ran the event loop: the outer loop reads on
  reading_ = true;
  QPointer<TAppSrvClient> self(this);
  const quint64 closes = closeCount_;
  for (;;) {
    const qsizetype lf = received_.indexOf('\n', scanned_);
    if (lf < 0) {
      scanned_ = received_.size();
      break;
    }
    QByteArray line = received_.left(lf);
    if (line.endsWith('\r')) line.chop(1);
    received_.remove(0, lf + 1);
    scanned_ = 0;
    processLine(std::move(line));
    if (!self) return;
    if (closeCount_ != closes) break;  // the connection went away: the rest is dropped
  }
  reading_ = false;
}

void TAppSrvClient::processLine(QByteArray line) {
  if (!bannerReceived_) {
    bannerReceived_ = true;
    bool bannerOk = true;
    if (OnBannerRcvd && !guarded([&] { OnBannerRcvd(*this, line, bannerOk); })) return;
    if (!bannerOk) {
      socket_->abort();
      return;
    }
    if (pending_) sendRequest();
    return;
  }
  if (!pending_ || state_ != cstWaitingResponse) return;  // nobody asked: ignored

  if (OnBeforeProcessReply && !guarded([&] { OnBeforeProcessReply(*this, line); })) return;
  QByteArray data;
  crackHeader(line, data);
  answerError_.clear();
  if (answer_) {
    try {
      answer_->LoadData(std::string_view(data.constData(), std::size_t(data.size())));
    } catch (const std::exception& e) {  // damaged data, or too large to hold
      answerError_ = e.what();
    }
  }
  finish(kAppSrvOk);
  if (OnAfterProcessReply) guarded([&] { OnAfterProcessReply(*this, line); });
}

void TAppSrvClient::crackHeader(const QByteArray& line, QByteArray& data) {
  const qsizetype blank = line.indexOf(' ');
  if (blank < 0) {
    replyStatus_ = line.toStdString();
    data.clear();
    return;
  }
  replyStatus_ = line.left(blank).toStdString();
  qsizetype start = blank;
  while (start < line.size() && line[start] == ' ') ++start;
  data = line.mid(start);
}

void TAppSrvClient::sendRequest() {
  state_ = cstWaitingResponse;
  // Whatever the server sent before it had the request (a second line behind
  // the banner, the start of an unasked line) cannot be its answer.
  socket_->readAll();
  received_.clear();
  scanned_ = 0;
  if (OnBeforeSendRequest && !guarded([&] { OnBeforeSendRequest(*this); })) return;
  socket_->write(outgoing_);
  outgoing_.fill('\0');
  outgoing_.clear();
  if (OnAfterSendRequest) guarded([&] { OnAfterSendRequest(*this); });
}

void TAppSrvClient::onTimeout() {
  if (!pending_) return;
  QPointer<TAppSrvClient> self(this);
  triggerError(kAppSrvTimedOut, "Request timed out");
  if (!self) return;
  finish(kAppSrvTimedOut);
  // A late answer must not pass for the answer to the next request.
  closeError_ = kAppSrvTimedOut;
  if (socket_->state() != QAbstractSocket::UnconnectedState) socket_->abort();
}

void TAppSrvClient::finish(int error) {
  if (!pending_) return;
  pending_ = false;
  timer_->stop();
  outgoing_.fill('\0');
  outgoing_.clear();
  state_ = cstReady;
  QMetaObject::invokeMethod(
      this,
      [this, error] {
        if (OnRequestDone) guarded([&] { OnRequestDone(*this, error); });
      },
      Qt::QueuedConnection);
}

}  // namespace exchange
