#pragma once
// The host's window: the control in the middle, the path of the control's
// module above it and the events it raised below it.
#include "analysis/host/control_loader.h"

#include <QMainWindow>

class QListWidget;

namespace host {

class HostWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit HostWindow(std::unique_ptr<LoadedControl> control, QWidget* parent = nullptr);
  ~HostWindow() override;

  // The control's property as text (for the property line and the tests).
  QString property(const char* name) const;
  bool setProperty(const char* name, const QString& value);
  QListWidget* eventLog() const { return log_; }
  QWidget* controlWindow() const { return controlWindow_; }

 private:
  std::unique_ptr<LoadedControl> control_;
  QWidget* site_ = nullptr;
  QWidget* controlWindow_ = nullptr;
  QListWidget* log_ = nullptr;
  com::IUnknown* sink_ = nullptr;
  std::uint32_t cookie_ = 0;
  com::IID eventsIid_{};  // the control's event interface
};

}  // namespace host
