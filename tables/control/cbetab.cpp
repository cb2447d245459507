#include "tables/control/cbetab.h"

#include "data/grid/cb_grid.h"

#include "data/grid/grid_scroll_codes.h"
#include "tables/control/qz_edit.h"
#include "tables/definition/disk_tab.h"
#include "tables/print/page_setup.h"

#include <QScrollBar>
#include <QTimer>
#include <tuple>

TCBETAB::TCBETAB(QWidget* parent, bool display) : QWidget(parent), TCBETABModel(display) {
  // Each window starts printing from the default page set-up (the layout it
  // loads may bring its own): nothing chosen for another window's table,
  // such as the column packing, carries into this one.
  resetPageSetup();
  setAttribute(Qt::WA_OpaquePaintEvent);
  editor = new TQZEDIT(this);
  editor->hide();
  wireCellEditing();
  wireNavigation();
  wireEditorMouse();
  hMax = vMax = 400;
  if (!displayMode) {
    // Hovering shows the edge and move cursors.
    setMouseTracking(true);
    // The editor's scroll bars send the scroll codes of WMHScroll and
    // WMVScroll; a dragged thumb moves the view only when it is released.
    auto wire = [this](QScrollBar* bar, bool horizontal) {
      connect(bar, &QScrollBar::actionTriggered, this, [this, bar, horizontal](int action) {
        int code = -1;
        switch (action) {
          case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
          case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
          case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
          case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
          case QAbstractSlider::SliderMove: code = scThumbTrack; break;
          default: break;
        }
        if (code < 0 || code == scThumbTrack) return;
        if (horizontal) WMHScroll(code, bar->sliderPosition());
        else WMVScroll(code, bar->sliderPosition());
        bar->setSliderPosition(horizontal ? hPos : vPos);
      });
      connect(bar, &QScrollBar::sliderReleased, this, [this, bar, horizontal] {
        if (horizontal) WMHScroll(scThumbPosition, bar->sliderPosition());
        else WMVScroll(scThumbPosition, bar->sliderPosition());
        bar->setSliderPosition(horizontal ? hPos : vPos);
      });
    };
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    vBar_ = new QScrollBar(Qt::Vertical, this);
    wire(hBar_, true);
    wire(vBar_, false);
    scrollBarsChanged();
    layoutScrollBars();
  }
}

TCBETAB::~TCBETAB() {
  if (timer) timer->stop();
}

QRect TCBETAB::clientArea() const {
  QRect r = rect();
  if (vBar_) r.setRight(r.right() - vBar_->sizeHint().width());
  if (hBar_) r.setBottom(r.bottom() - hBar_->sizeHint().height());
  return r;
}

void TCBETAB::layoutScrollBars() {
  if (!hBar_ || !vBar_) return;
  const QRect c = clientArea();
  hBar_->setGeometry(0, c.bottom() + 1, c.width(), height() - c.height());
  vBar_->setGeometry(c.right() + 1, 0, width() - c.width(), c.height());
}

void TCBETAB::scrollBarsChanged() {
  for (auto [bar, pos, max, page] : {std::tuple{hBar_, hPos, hMax, hPage}, std::tuple{vBar_, vPos, vMax, vPage}}) {
    if (!bar) continue;
    const QSignalBlocker quiet(bar);
    bar->setRange(0, std::max(0, max));
    bar->setPageStep(std::max(1, page));
    bar->setValue(pos);
  }
  if (hBar_) hBar_->setSingleStep(20);
  if (vBar_) vBar_->setSingleStep(50);
}

void TCBETAB::WMSize() { layoutScrollBars(); }

void TCBETAB::resizeEvent(QResizeEvent*) {
  WMSize();
  GridFitBounds();
}

void TCBETAB::ClearAllTable() {
  // An embedded grid stays a child of the control but no longer has a cell.
  if (TCBGrid* g = embeddedGrid()) g->hide();
  TCBETABModel::ClearAllTable();
  itemDefs_.reset();
  xorRects_.clear();
  if (editor) editor->hide();
  update();
}
