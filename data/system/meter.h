#pragma once
// A progress meter around one long loop: construct it with a caption and the
// number of steps, setPos after each step, destroy it at the end.
#include "platform/ui/message_seam.h"

#include <QString>
#include <memory>

class meter {
 public:
  // The geometry is not used: the window centres itself.
  meter(int x, int y, int width, int height, const QString& caption, double maximum);
  ~meter();
  meter(const meter&) = delete;
  meter& operator=(const meter&) = delete;

  // Maximum truncated to an integer; the bar restarts at 0.
  void setMax(double maximum);
  // Position truncated to an integer, passed on unchanged otherwise.
  void setPos(double value);

  double maxValue = 0;
  double position = 0;

 private:
  std::unique_ptr<ui::Progress> form;
};
