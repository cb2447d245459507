/*
 * Installs Qt's Chinese translation at most once per application: the translator is a named child
 * of the application object, so a repeat call finds it and returns true.
 */
#include "platform/ui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

bool installQtTranslation() {
  constexpr const char* kName = "ui.qtTranslation";
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (app->findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly)) return true;
  auto* translator = new QTranslator(app);
  translator->setObjectName(kName);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    // Freeing a translator that failed to load or install leaves no named child, so a later call
    // tries again.
    delete translator;
    return false;
  }
  return true;
}

}  // namespace ui
