// quelvora_host: a small container for the Quelvora control.
//   quelvora_host [--ipaddr ADDRESS] [--box NAME] [--user NAME]
//       finds QuelvoraFormProj.QuelvoraFormX in the registration store,
//       loads it, shows it and puts the given texts into its IPAddr,
//       MailAddr and m_UserName properties;
//   quelvora_host --regserver MODULE | --unregserver MODULE
//       registers (or unregisters) a control module in the store.
#include "analysis/host/host_window.h"
#include "data/system/messages.h"
#include "data/system/system_seam.h"
#include "platform/ui/keyboard_conventions.h"
#include "platform/ui/one_line.h"
#include "platform/ui/qt_translation.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc == 3 && (std::strcmp(argv[1], "--regserver") == 0 || std::strcmp(argv[1], "--unregserver") == 0)) {
    std::string error;
    const com::HRESULT h = host::registerModule(argv[2], std::strcmp(argv[1], "--regserver") == 0, error);
    if (h != com::S_OK) {
      std::fprintf(stderr, "registration failed (0x%08X) %s\n", static_cast<unsigned>(h), error.c_str());
      return 1;
    }
    return 0;
  }
  QApplication app(argc, argv);
  // Qt's own dialogs speak Chinese; Return presses the focused button; a
  // one-line box takes one line.
  ui::installQtTranslation();
  ui::installKeyboardConventions();
  ui::installOneLineBoxes();
  // The host's own boxes are the system's (the control installs its own).
  ui::installSeam(&systemSeam());
  QString ipAddr, box, user;
  for (int i = 1; i + 1 < argc; i += 2) {
    const QString value = QString::fromLocal8Bit(argv[i + 1]);
    if (std::strcmp(argv[i], "--ipaddr") == 0) ipAddr = value;
    else if (std::strcmp(argv[i], "--box") == 0) box = value;
    else if (std::strcmp(argv[i], "--user") == 0) user = value;
  }
  com::RegistryStore store;
  store.load();
  std::string error;
  auto control = host::loadControl(store, "QuelvoraFormProj.QuelvoraFormX", error);
  if (!control) {
    showError(QString::fromStdString(error));
    return 1;
  }
  host::HostWindow window(std::move(control));
  if (!ipAddr.isEmpty()) window.setProperty("IPAddr", ipAddr);
  if (!box.isEmpty()) window.setProperty("MailAddr", box);
  if (!user.isEmpty()) window.setProperty("m_UserName", user);
  window.show();
  return app.exec();
}
