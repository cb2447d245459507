#pragma once
// Where the two ends of data exchange keep their server address and mailbox
// name: TUVO5.ini in the user's configuration directory, section
// "DATAREPORT" (the uploading side) or "DATARECEIVE" (the receiving side),
// keys "ServerIP" and "DataMailBox". Only these two texts are kept; no
// password is ever stored.
#include <QString>

namespace exchange {

enum class ServerSide { Report, Receive };

struct ServerSettings {
  QString serverIP;
  QString dataMailBox;
};

// Missing keys read as empty texts.
ServerSettings loadServerSettings(ServerSide side);
// Writes both keys and flushes the file; false when it could not be written.
bool saveServerSettings(ServerSide side, const ServerSettings& settings);

}  // namespace exchange
