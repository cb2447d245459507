/*
 * Sizes grid columns, and then the window around the grid, to what is shown. columnWidthFor
 * measures decoded texts, and fitColumnsToContent feeds it each column's caption and cell texts.
 * gridWidthForColumns adds up the column widths with their lines, the scroll bar and the frame.
 * fitWindowToGridColumns compares that total with the grid's present width: it widens the window
 * first, then narrows the widest column.
 */
#include "data/grid/fit_columns.h"

#include "data/grid/cb_grid.h"
#include "platform/text/gb2312.h"

#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <vector>

int columnWidthFor(const TCBGrid& grid, const std::vector<std::string>& texts) {
  const QFontMetrics metrics(grid.font());
  int widest = 0;
  for (const std::string& t : texts) widest = std::max(widest, metrics.horizontalAdvance(text::decode(t)));
  // The width of one '0' is added as the room beside the widest text.
  return widest + metrics.horizontalAdvance(QLatin1Char('0'));
}

void fitColumnsToContent(TCBGrid& grid) {
  const std::int32_t rows = grid.recCount();
  grid.forgetRows();
  // Columns start at 1, so column 0 keeps its width.
  for (int column = 1; column <= grid.columnCount(); ++column) {
    std::vector<std::string> texts{grid.column(column)->caption};
    for (std::int32_t k = 0; k < rows; ++k)
      if (auto t = grid.cellText(k, column)) texts.push_back(*t);
    grid.SetColWidths(column, columnWidthFor(grid, texts));
  }
  grid.forgetRows();
}

int gridWidthForColumns(const TCBGrid& grid) {
  int columns = 0;
  for (int c = 0; c < grid.ColCount(); ++c) columns += grid.GetColWidths(c) + grid.LineWidth();
  return columns + grid.verticalScrollBar()->sizeHint().width() + 2 * grid.frameWidth();
}

void fitWindowToGridColumns(QWidget& window, TCBGrid& grid) {
  std::vector<QWidget*> chain;  // the grid's parents up to the window
  for (QWidget* p = grid.parentWidget(); p; p = p->parentWidget()) {
    chain.push_back(p);
    if (p == &window) break;
  }
  // Layouts are activated from the window inward (the chain is reversed), so the grid's width read
  // below reflects the present window size.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->layout()) (*it)->layout()->activate();
  int widest = 1;
  // The search starts at column 1, so column 0 is never the one narrowed.
  for (int c = 1; c < grid.ColCount(); ++c)
    if (grid.GetColWidths(c) > grid.GetColWidths(widest)) widest = c;
  int extra = gridWidthForColumns(grid) - grid.width();
  if (extra <= 0) return;
  // Without a screen, a 1024x768 area is assumed.
  const QRect screen = window.screen() ? window.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  const int frame = window.frameGeometry().width() - window.geometry().width();
  // Example: extra 200, screen width 1280, frame 16, window 1100. The room is 164, so the window
  // grows by 164 and the remaining 36 comes off the widest column.
  const int grow = std::min(extra, std::max(0, screen.width() - frame - window.width()));
  window.resize(window.width() + grow, window.height());
  window.move(screen.center() - window.rect().center());
  extra -= grow;
  if (extra > 0) {
    const int least = QFontMetrics(grid.font()).horizontalAdvance(QLatin1Char('0')) * 16;
    // The widest column never drops below 16 digit widths, so some columns can still lie out of
    // view.
    grid.SetColWidths(widest, std::max(least, grid.GetColWidths(widest) - extra));
  }
}
