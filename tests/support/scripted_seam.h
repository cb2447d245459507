#pragma once
// A message seam for tests: records every beep, box and question, answers
// questions from a script (first button when the script is empty), and
// records progress windows.
#include "platform/ui/message_seam.h"

#include <QStringList>

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

struct SeamEvent {
  enum Kind { Information, Question, SystemError, ProgressOpened } kind;
  QString caption;
  QString text;
  // Progress windows open when it happened, and of those the ones shown
  // (not put aside for a box).
  int progressOpen = 0;
  int progressShown = 0;
};

class ScriptedSeam final : public ui::MessageSeam {
 public:
  int beeps = 0;
  std::vector<SeamEvent> events;
  std::deque<bool> answers;  // true = first button
  // Progress record: every position set, the last caption and maximum, the
  // windows open and those of them put aside.
  std::vector<long long> positions;
  QString lastProgressCaption;
  long long lastProgressMaximum = -1;
  int progressOpen = 0;
  int progressAside = 0;

  void beep() override { ++beeps; }
  void information(const QString& caption, const QString& text) override {
    record(SeamEvent::Information, caption, text);
  }
  bool question(const QString& caption, const QString& text, const QString&, const QString&) override {
    record(SeamEvent::Question, caption, text);
    if (answers.empty()) return true;
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void systemError(const QString& caption, const QString& text) override {
    record(SeamEvent::SystemError, caption, text);
  }
  std::unique_ptr<ui::Progress> openProgress(const QString& caption, long long maximum) override;

  int count(SeamEvent::Kind k) const {
    int n = 0;
    for (const auto& e : events) n += e.kind == k;
    return n;
  }
  // The last box or question whose text begins with `start` (nullptr: none).
  const SeamEvent* boxStartingWith(const QString& start) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind != SeamEvent::ProgressOpened && it->text.startsWith(start)) return &*it;
    return nullptr;
  }
  QString lastText() const { return events.empty() ? QString() : events.back().text; }
  // The texts of the boxes and questions shown, in order.
  QStringList shownTexts() const {
    QStringList out;
    for (const auto& e : events)
      if (e.kind == SeamEvent::Information || e.kind == SeamEvent::Question) out << e.text;
    return out;
  }

 private:
  void record(SeamEvent::Kind kind, const QString& caption, const QString& text) {
    events.push_back({kind, caption, text, progressOpen, progressOpen - progressAside});
  }
};

}  // namespace testsupport
