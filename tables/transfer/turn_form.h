#pragma once
// The data transfer dialog "数据转入转出" of a data-entry or view window: the
// table as an HTML page or a text file, the window's data as a DBF file for
// another installation (or a plain DBF copy), and taking such a file in.
#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class INPUTKnl;
class QPushButton;

class TTurnForm : public QDialog {
 public:
  // The file choice of each action.
  enum class FileKind { html, text, saveDbf, openDbf };
  // Asks for a file name; none when the choice was cancelled. Replaceable
  // (tests); the default shows the file dialog of the action.
  using FileChooser = std::function<std::optional<std::string>(QWidget* owner, FileKind kind)>;
  static void setFileChooser(FileChooser chooser);
  // The file choice of an action through the chooser in force, for other
  // windows offering the same export (the layout editor's text table); none
  // when cancelled or the name is empty or too long.
  static std::optional<std::string> chooseFileFor(QWidget* owner, FileKind kind);

  TTurnForm(QWidget* owner, INPUTKnl* kernel);
  // 1. The third button offers a plain DBF copy, and the receive button is
  // hidden, for analysis and result views and for the direct-report stores.
  int prepare();

  // The four actions, each after its file choice.
  void LMDButton1Click();
  void turnToTextClick();
  void turnToOtherMachineClick();
  void recieveOtherMachineClick();
  // The DBF export and import to and from a chosen file.
  bool exportData(const std::string& path);
  bool importData(const std::string& path);

  INPUTKnl* knl = nullptr;
  QPushButton* LMDButton1 = nullptr;
  QPushButton* turnToText = nullptr;
  QPushButton* turnToOtherMachine = nullptr;
  QPushButton* recieveOtherMachine = nullptr;
  QPushButton* OKButton = nullptr;

 private:
  std::optional<std::string> chooseFile(FileKind kind) { return chooseFileFor(this, kind); }
  bool plainCopy() const;
};

// Shows the dialog for the current kernel and the current layout.
void showTurnForm();
