#pragma once
// The places along the flat chart's axis, one per point, each labelled with
// its point's name. Qt's category axis keeps a name once, so that points of
// equal names (the same row of several units, items of the same name) would
// share one place; here every name is made its own by zero-width spaces
// after it, which are not drawn, so the axis shows each name as it is.
#include <QString>
#include <QStringList>

#include <vector>

namespace quelvora {

// One category per name, in order, all different, each drawn as its name.
// (An empty name gets a zero-width space too: the axis refuses a null one.)
QStringList pointCategories(const std::vector<QString>& names);

}  // namespace quelvora
