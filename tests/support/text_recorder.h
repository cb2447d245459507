#pragma once
// A paint device that keeps the texts drawn on it, in drawing order, as the
// characters a painter was given (what an operator would read) with the
// point each was drawn at, and draws nothing else.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>

#include <vector>

namespace testsupport {

class TextRecorder final : public QPaintDevice {
 public:
  TextRecorder(int width, int height) : width_(width), height_(height) {}
  ~TextRecorder() override = default;
  QPaintEngine* paintEngine() const override { return &engine_; }
  const QStringList& texts() const { return engine_.texts; }
  // The x at which each text was drawn (its baseline's start).
  const std::vector<qreal>& xs() const { return engine_.xs; }
  // Every text drawn, in order, joined.
  QString joined() const { return engine_.texts.join(QString()); }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return width_;
      case PdmHeight: return height_;
      case PdmWidthMM: return width_ * 254 / 960;
      case PdmHeightMM: return height_ * 254 / 960;
      case PdmNumColors: return 1 << 24;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  struct Engine final : QPaintEngine {
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
      texts << item.text();
      xs.push_back(at.x());
    }
    Type type() const override { return User; }
    QStringList texts;
    std::vector<qreal> xs;
  };
  int width_, height_;
  mutable Engine engine_;
};

}  // namespace testsupport
