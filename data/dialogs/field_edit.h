#pragma once
// A one-line box bound to one field of a data file's current record: it
// shows the field's value and writes it back into the field when the box is
// left after a change (its leave step: a value the field cannot take keeps
// the box), and also when its form hides while the box still has the focus;
// an empty box blanks the field. A numeric field takes only number input; a
// character field takes any text that has a GB2312 form, cut to the field's
// width, and keeps the bytes of the characters that came from the field (a
// text written on a GBK code page). The record itself is written by the
// form that owns the boxes.
#include <QLineEdit>

class Data4;

class TFieldEdit : public QLineEdit {
  Q_OBJECT

 public:
  // fieldNo counts from 1.
  TFieldEdit(QWidget* owner, int fieldNo, Data4* data);

  // Key filter for one typed character (Qt text of one key). False when the
  // character is dropped (with a beep unless it is a second "." or a "." in
  // a field without decimals).
  bool keyFilter(const QString& typed);
  // Writes the box's value into the field. False when the text is not a
  // number, or for a character field has no GB2312 form (the field keeps
  // its value and the operator is told which character it cannot hold).
  bool writeBack();

  Data4* data() const { return data_; }
  int fieldNo() const { return fieldNo_; }
  bool numeric() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  Data4* data_;
  int fieldNo_;
  QString written_;  // the text last written (or loaded), to write each change once
};
