#pragma once
// The record buffer of one record as the server sends it: the fields, and
// a binary field after them when a blob is given.
#include "exchange/buffer/mw_buffer.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace testsupport {

inline QByteArray mwRecords(const std::vector<std::string>& fields, const std::string* blob = nullptr) {
  exchange::TMWBuffer b;
  b.SetDataBufferSize(256);
  b.SetAutoExpand(256);
  b.Rewrite();
  std::vector<exchange::MWValue> values(fields.begin(), fields.end());
  b.WriteFields(true, values);
  if (blob) b.AppendBinaryField(exchange::mwBlob, *blob);
  return QByteArray::fromStdString(std::string(b.Payload()));
}

}  // namespace testsupport
