#pragma once
// A message seam for the benchmarks: shows nothing, answers every question
// with its first button and opens no progress window.
#include "platform/ui/message_seam.h"

#include <memory>

namespace bench {

class QuietSeam final : public ui::MessageSeam {
 public:
  void beep() override {}
  void information(const QString&, const QString&) override {}
  bool question(const QString&, const QString&, const QString&, const QString&) override { return true; }
  void systemError(const QString&, const QString&) override {}
  std::unique_ptr<ui::Progress> openProgress(const QString&, long long) override {
    struct None final : ui::Progress {
      void setCaption(const QString&) override {}
      void setMaximum(long long) override {}
      void setPosition(long long) override {}
    };
    return std::make_unique<None>();
  }
};

}  // namespace bench
