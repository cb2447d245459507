#pragma once
// The system's own message box: caption "提示信息", the message drawn as a
// centred block above one or two buttons. showInfo shows it with one button,
// askConfirm with two whose captions the caller chooses. The box is 312 by
// 180 pixels; a text that needs more room (the engine's error texts with a
// long file name) makes it wider and taller, so that no line sits under the
// buttons or beyond the edge.
#include <QDialog>
#include <QRect>
#include <QString>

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
  // Where the text is drawn, and the rectangle its lines take there.
  QRect textArea() const { return textArea_; }
  QRect textBounds() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OKButtonClick();
  void CancelButtonClick();
  QString shownText() const;
  int textFlags() const;

  QRect textArea_{0, 0, clientWidth, textBottom};
  bool wrapAnywhere_ = false;  // a word wider than the box is broken too
  bool single_ = false;
};
