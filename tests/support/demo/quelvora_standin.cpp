// quelvora_standin: a stand-in for the application server, so that the
// Quelvora control can be tried without the real one. It is the tests' fake
// server with a fixed set of answers:
//   LOGON     user "demo" with password "demo" is accepted, any data box;
//   FXINIT    FXREP: year 2002 and an archive of the demo installation's
//             year directory with its list of years (YEAR.DBF); GUOLUREP:
//             the year's table list, column captions, layouts and report
//             definitions;
//   USERREG   every registration is accepted;
//   REMOTEGETFXDATA  the table computed from the demo's data;
//   GETGUOLUDATA     the transcription table (by unit or by period) built
//             from the demo's data;
//   anything else is refused with a text that says so.
// Usage: quelvora_standin [--port N] [--demo DIR]   (defaults 2106, ./demo)
#include "exchange/buffer/mw_buffer.h"
#include "platform/text/gb2312.h"
#include "support/demo/demo_installation.h"
#include "support/demo/fx_result_builder.h"
#include "support/demo/guolu_data_builder.h"
#include "support/fake_app_server.h"
#include "support/zip_archive.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

QByteArray answer(const std::vector<std::string>& fields, const std::string* blob = nullptr) {
  exchange::TMWBuffer b;
  b.SetDataBufferSize(256);
  b.SetAutoExpand(256);
  b.Rewrite();
  b.WriteFields(true, std::vector<exchange::MWValue>(fields.begin(), fields.end()));
  if (blob) b.AppendBinaryField(exchange::mwBlob, *blob);
  return "OK " + QByteArray::fromStdString(std::string(b.Payload())) + "\r\n";
}

QByteArray refuse(const char* utf8) { return answer({"0", text::gbLiteral(utf8)}); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  quint16 port = 2106;
  std::string demo = "demo";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--port") == 0) port = static_cast<quint16>(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--demo") == 0) demo = argv[i + 1];
  }
  const std::string year = "2002";
  if (!std::filesystem::exists(demo + "/" + year) && !testsupport::writeDemoInstallation(demo)) {
    std::fprintf(stderr, "cannot write the demo installation to %s\n", demo.c_str());
    return 1;
  }
  testsupport::FakeAppServer server(port);
  if (!server.listening()) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  server.keepRequests = false;
  server.responder = [&](const QByteArray& line) -> QByteArray {
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0) return refuse("请求无法识别!");
    const std::string code = line.left(blank).toStdString();
    exchange::TMWBuffer request;
    try {
      request.LoadData(line.mid(blank + 1).chopped(2).toStdString());
      request.First();
    } catch (const std::exception&) {
      return refuse("请求无法识别!");
    }
    if (code == "LOGON") {
      if (request.GetFields(0) == "demo" && request.GetFields(1) == "demo") return answer({"1"});
      return refuse("用户名或口令错误!(替身服务器: 用户 demo, 口令 demo)");
    }
    if (code == "FXINIT" && request.GetFields(1) == "FXREP") {
      // The year's files, and the box's list of years for transcription.
      testsupport::ZipEntries entries = testsupport::treeEntries(demo + "/" + year, year + "/");
      for (auto& e : testsupport::treeEntries(demo + "/BIN", ""))
        if (e.first == "YEAR.DBF") entries.push_back(std::move(e));
      const std::string zip = testsupport::makeZip(entries);
      return answer({"1", year}, &zip);
    }
    if (code == "FXINIT" && request.GetFields(1) == "GUOLUREP") {
      const std::string y = request.GetFields(3);
      if (y != year) return refuse("替身服务器只有2002年的过录表!");
      testsupport::ZipEntries layouts;
      for (auto& e : testsupport::treeEntries(demo + "/" + year, year + "/")) {
        const std::string ext = e.first.substr(e.first.size() >= 4 ? e.first.size() - 4 : 0);
        if (ext == ".TAB" || ext == ".rep" || e.first == year + "/TABLIST.DBF" || e.first == year + "/CONTROL.DBF")
          layouts.push_back(std::move(e));
      }
      const std::string zip = testsupport::makeZip(layouts);
      return answer({"1", year}, &zip);
    }
    if (code == "USERREG") return answer({"1"});
    if (code == "REMOTEGETFXDATA") return testsupport::remoteGetFxDataAnswer(demo + "/" + year + "/", request);
    if (code == "GETGUOLUDATA") {
      // The year asked for is the last field of either kind.
      std::string asked;
      try {
        const bool byPeriod = request.GetFields(1) == "QI";
        asked = request.GetFields(byPeriod ? 6 : 9);
      } catch (const std::exception&) {
        return refuse("请求无法识别!");
      }
      if (asked != year) return refuse("替身服务器只有2002年的过录表!");
      return testsupport::getGuoluDataAnswer(demo + "/" + year + "/", request);
    }
    return refuse("替身服务器不处理此请求!");
  };
  std::printf("quelvora_standin: listening on 127.0.0.1:%u (demo user \"demo\", password \"demo\")\n", port);
  std::fflush(stdout);
  return app.exec();
}
