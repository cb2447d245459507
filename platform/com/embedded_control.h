#pragma once
// How a container shows a control: it hands the control a parent window
// (a QWidget*, passed as void* so this runtime needs no GUI library) and
// the control places its window inside it. Stands in for in-place activation.
#include "platform/com/unknown.h"

namespace com {

struct IEmbeddedControl : IUnknown {
  // The control's window becomes a child of parent (null: no parent) and is shown.
  virtual HRESULT SetParentWindow(void* parent) = 0;
  // The control's own window (a QWidget*).
  virtual HRESULT GetWindow(void** window) = 0;

 protected:
  ~IEmbeddedControl() = default;
};

}  // namespace com
