// A module with its own copy of the one-line rule, as the analysis control
// has when its host program loads it: a box of the module that pastes by
// the rule itself, with a check on what is pasted.
#include "platform/ui/one_line.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

class CheckedBox final : public QLineEdit {
 public:
  CheckedBox(QWidget* parent, int* checks) : QLineEdit(parent) {
    ui::checkPastedLines(this, [checks](QString& line) {
      ++*checks;
      line = line.toUpper();
      return true;
    });
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!ui::pasteByKey(this, e)) QLineEdit::keyPressEvent(e);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) QLineEdit* makeCheckedBox(QWidget* parent, int* checks) {
  return new CheckedBox(parent, checks);
}
