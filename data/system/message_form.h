#pragma once
// The system's own message box: caption "提示信息", the message drawn as a
// centred block above one or two buttons. showInfo shows it with one button,
// askConfirm with two whose captions the caller chooses.
#include <QDialog>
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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OKButtonClick();
  void CancelButtonClick();
};
