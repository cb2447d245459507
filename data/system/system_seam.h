#pragma once
// The message seam of the running program: the system's own message box and
// question box (TMessageForm), the plain error box and the progress window
// (TMeterForm). The program installs it at start-up with ui::installSeam.
#include "platform/ui/message_seam.h"

class SystemMessageSeam final : public ui::MessageSeam {
 public:
  void beep() override;
  void information(const QString& caption, const QString& text) override;
  bool question(const QString& caption, const QString& text, const QString& firstButton,
                const QString& secondButton) override;
  void systemError(const QString& caption, const QString& text) override;
  std::unique_ptr<ui::Progress> openProgress(const QString& caption, long long maximum) override;
};

// The one instance the program installs.
SystemMessageSeam& systemSeam();
