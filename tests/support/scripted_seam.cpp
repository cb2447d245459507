/*
 * Gives the scripted seam progress windows that report into its public counters. openProgress
 * records its event before it constructs the window, so that event counts only the windows already
 * open. Each window adds itself to progressOpen for as long as it lives.
 */
#include "support/scripted_seam.h"

namespace testsupport {
namespace {

class RecordingProgress final : public ui::Progress {
 public:
  explicit RecordingProgress(ScriptedSeam& s) : s_(s) { ++s_.progressOpen; }
  ~RecordingProgress() override {
    --s_.progressOpen;
    if (aside_) --s_.progressAside;
  }
  void setCaption(const QString& c) override { s_.lastProgressCaption = c; }
  void setMaximum(long long m) override { s_.lastProgressMaximum = m; }
  void setPosition(long long p) override { s_.positions.push_back(p); }
  void setAside(bool aside) override {
    // Counts only changes, so calling setAside(true) twice puts a window aside once; the
    // destructor undoes any aside still in force.
    if (aside != aside_) s_.progressAside += aside ? 1 : -1;
    aside_ = aside;
  }

 private:
  ScriptedSeam& s_;
  bool aside_ = false;
};

}  // namespace

std::unique_ptr<ui::Progress> ScriptedSeam::openProgress(const QString& caption, long long maximum) {
  record(SeamEvent::ProgressOpened, caption, QString());
  lastProgressCaption = caption;
  lastProgressMaximum = maximum;
  return std::make_unique<RecordingProgress>(*this);
}

}  // namespace testsupport
