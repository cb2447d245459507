#pragma once
// The system's own message box: caption "提示信息", the message drawn as a
// centred block above one or two buttons. showInfo shows it with one button,
// askConfirm with two whose captions the caller chooses. The box is 312 by
// 180 pixels; a text that needs more room (the engine's error texts with a
// long file name) makes it wider and taller, so that no line sits under the
// buttons or beyond the edge. The lines are wrapped and measured in the
// box's own font and stand one line spacing apart, so no two lines overlap
// or touch. The box is centred on the screen; run by the program's seam it
// stands above every window of the program, the always-on-top ones
// included (ui::runBox).
#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QPushButton;

class TMessageForm : public QDialog {
  Q_OBJECT
 public:
  explicit TMessageForm(QWidget* owner = nullptr);

  // Shows only OKButton, centred under the text.
  void setSingleButton();
  void setButtonCaptions(const QString& ok, const QString& cancel);

  QPushButton* OKButton;
  QPushButton* CancelButton;
  int answer = 0;        // 1 after OK, 0 otherwise
  QString messageText;   // lines separated by CR LF

  static constexpr int clientWidth = 312;
  static constexpr int clientHeight = 180;
  static constexpr int textBottom = 125;

  // Sizes the box to messageText and places the buttons under it (done
  // when the box is shown).
  void fitToText();
  // The lines as wrapped, where each is drawn (the left end of its
  // baseline), the rectangle each takes (its ink, its advance and the font's
  // ascent and descent), and the rectangle they take together.
  QStringList shownLines() const { return lines_; }
  const std::vector<QPoint>& lineOrigins() const { return lineOrigins_; }
  const std::vector<QRect>& lineRects() const { return lineRects_; }
  QRect textBounds() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OKButtonClick();
  void CancelButtonClick();

  QStringList lines_;
  std::vector<QPoint> lineOrigins_;
  std::vector<QRect> lineRects_;
  bool single_ = false;
};
