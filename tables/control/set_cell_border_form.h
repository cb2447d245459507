#pragma once
// The modal dialog "设置表格单元边框线形": the border type of each of the four
// edges of a layout cell, chosen from a list and applied edge by edge with
// four buttons around a preview square that shows the four choices.
#include <QDialog>
#include <QImage>
#include <cstdint>

class QListWidget;
class QPushButton;

class TSetCellBorderForm : public QDialog {
  Q_OBJECT

 public:
  // The dialog's list starts on "细线" whatever the edges hold.
  explicit TSetCellBorderForm(QWidget* owner = nullptr);

  // The edges' border types, in and out (0 "粗线" to 4 "空线").
  std::uint8_t borderTop = 1, borderBottom = 1, borderLeft = 1, borderRight = 1;
  // OK was pressed.
  bool accepted = false;

  QListWidget* ListBox = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CanButton = nullptr;
  QPushButton* UpButton = nullptr;
  QPushButton* LeftButton = nullptr;
  QPushButton* RightButton = nullptr;
  QPushButton* DownButton = nullptr;

  void OkButtonClick();
  void CanButtonClick();
  void UpButtonClick();
  void DownButtonClick();
  void LeftButtonClick();
  void RightButtonClick();
  // Draws the four edges of the preview square in their current types; an
  // edge of a type outside 0 to 4 keeps the lines it had.
  void drawPreview();
  // The preview as drawn so far, in form client coordinates.
  const QImage& preview() const { return preview_; }

  // Inner corners of the preview square.
  static constexpr int squareLeft = 136, squareTop = 72, squareRight = 241, squareBottom = 161;

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  int chosenType() const;
  QImage preview_;  // what FormPaint shows under the controls
};

// Opens the dialog modally on four border types; when the operator presses
// OK they take the chosen values and the result is true.
bool chooseCellBorders(std::uint8_t& top, std::uint8_t& bottom, std::uint8_t& left, std::uint8_t& right,
                       QWidget* owner = nullptr);
