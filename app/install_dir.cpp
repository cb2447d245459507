/*
 * Decides whether a configured install directory can be used, checking in turn that the path is
 * set, that it exists and that it holds BIN/SYSINI.DBF, and turns a failed check into the
 * operator's message.
 */
#include "app/install_dir.h"

#include "platform/os/paths.h"
#include "platform/os/settings.h"

#include <QFile>

namespace zemb {

InstallState checkInstallDir(const std::string& path) {
  if (path.empty()) return InstallState::NotSet;
  if (!os::dirExists(path)) return InstallState::Missing;
  if (!os::fileExists(os::joinPath(path, "BIN/SYSINI.DBF"))) return InstallState::NotInstallation;
  return InstallState::Ok;
}

QString installProblemText(InstallState state, const std::string& path) {
  const QString dir = QFile::decodeName(QByteArray::fromStdString(path));
  // The settings file's path goes into the messages so the operator sees where InstPath is set; Ok
  // falls through to the empty string.
  const QString ini = QFile::decodeName(QByteArray::fromStdString(os::tuvoStandIniPath()));
  switch (state) {
    case InstallState::Ok: break;
    case InstallState::NotSet:
      return QStringLiteral("尚未设置安装目录(%1中的InstPath)!").arg(ini);
    case InstallState::Missing:
      return QStringLiteral("安装目录%1不存在(%2中的InstPath)!").arg(dir, ini);
    case InstallState::NotInstallation:
      return QStringLiteral("%1不是报表处理系统的安装目录(缺少BIN\\SYSINI.DBF)!").arg(dir);
  }
  return {};
}

}  // namespace zemb
