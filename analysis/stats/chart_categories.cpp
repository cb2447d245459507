/*
 * Gives each point name its own axis category by appending zero-width spaces until the name is
 * unused.
 */
#include "analysis/stats/chart_categories.h"

#include <QSet>

namespace quelvora {

QStringList pointCategories(const std::vector<QString>& names) {
  static const QChar kZeroWidthSpace(0x200B);
  QStringList out;
  QSet<QString> taken;
  for (const QString& name : names) {
    QString category = name;
    while (category.isEmpty() || taken.contains(category)) category += kZeroWidthSpace;
    // For example, the names "a", "a" and "" become "a", "a" plus one space, and one space alone.
    taken.insert(category);
    out << category;
  }
  return out;
}

}  // namespace quelvora
