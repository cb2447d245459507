#include "analysis/environment/server_address.h"

namespace quelvora {

void applyServerAddress(exchange::TAppSrvClient& client, const QString& typed) {
  QString host = typed.trimmed();
  QString port = QString::fromLatin1(exchange::TAppSrvClient::kDefaultPort);
  // One colon followed by a port number; anything else is the host itself.
  const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
  if (colon > 0 && host.indexOf(QLatin1Char(':')) == colon) {
    bool ok = false;
    const uint p = host.mid(colon + 1).toUInt(&ok);
    if (ok && p > 0 && p < 65536) {
      port = QString::number(p);
      host = host.left(colon);
    }
  }
  client.SetServer(host);
  client.SetPort(port);
}

}  // namespace quelvora
