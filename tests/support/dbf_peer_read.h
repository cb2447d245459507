#pragma once
// A DBF as the independent reader (python3-dbf, through the peer script whose
// path every test target has as DBF_PEER_SCRIPT) reads it: field names,
// and values as text (numbers without trailing zeros, blanks trimmed, an
// empty field empty).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

struct PeerTable {
  std::vector<std::string> fields;
  std::vector<std::vector<std::string>> records;
};

inline PeerTable peerRead(const std::string& path) {
  QProcess p;
  p.start("/usr/bin/python3", {QStringLiteral(DBF_PEER_SCRIPT), "read", QString::fromStdString(path)});
  PeerTable out;
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << path << ": " << p.readAllStandardError().toStdString();
    return out;
  }
  const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  for (const QJsonValue& f : doc["fields"].toArray()) out.fields.push_back(f.toArray()[0].toString().toStdString());
  for (const QJsonValue& r : doc["records"].toArray()) {
    std::vector<std::string> v;
    for (const QJsonValue& x : r.toObject()["values"].toArray()) {
      if (x.isDouble())
        v.push_back(QString::number(x.toDouble()).toStdString());
      else if (x.isNull())
        v.push_back("");
      else
        v.push_back(x.toString().trimmed().toStdString());
    }
    out.records.push_back(v);
  }
  return out;
}

inline std::vector<std::vector<std::string>> peerRecords(const std::string& path) { return peerRead(path).records; }

}  // namespace testsupport
