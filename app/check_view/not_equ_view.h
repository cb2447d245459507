#pragma once
// The viewer of failed checks "不平公式浏览" (TViewNotEQUForm): a result table
// of the checks (项目, 详细信息) in a record grid, with printing. One viewer
// exists at most; showing another table replaces the one shown. The viewer
// owns the table it shows and closes it when it closes.
#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>

class Code4;
class Data4;
class QPushButton;
class QWidget;
class TCBGrid;

namespace zemb {

class TViewNotEQUForm : public QDialog {
  Q_OBJECT
 public:
  explicit TViewNotEQUForm(QWidget* owner = nullptr);
  ~TViewNotEQUForm() override;

  // Opens the result table at path and shows it in a new grid; false when it
  // cannot be opened.
  bool showTable(const std::string& path);

  QWidget* Panel1 = nullptr;
  QPushButton* PrintButton = nullptr;
  QPushButton* CloseButton = nullptr;
  TCBGrid* grid = nullptr;

 public slots:
  void PrintButtonClick();
  void CloseButtonClick();

 private:
  void release();
  std::unique_ptr<Code4> code4_;
  Data4* table_ = nullptr;
};

// The one viewer, while it is open.
extern QPointer<TViewNotEQUForm> ViewNotEQUForm;

// Shows the result table without waiting (creating the viewer when none is
// open) and gives the viewer the focus; false when the table cannot be
// opened. The viewer belongs to owner: the window the check ran in, by
// default the modal window running (else the active window).
bool showNotEQU(const std::string& path, QWidget* owner = nullptr);
// The same, waiting until the operator has closed the viewer.
bool showNotEQUModal(const std::string& path, QWidget* owner = nullptr);

}  // namespace zemb
