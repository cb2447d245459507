/*
 * Lets the user convert the current table to an HTML or text file, export the kernel's data to a
 * DBF, or take such a DBF in. Each button asks for a file through a replaceable chooser, which is
 * a Qt file dialog unless a test sets another, and a choice that is empty or longer than
 * maxFileName counts as cancelled. plainCopy() decides between copying the data file as it is and
 * the transfer layout built with the year's unit register. prepare() must run before exec(),
 * because it sets the export caption and hides the receive button for plain copies.
 */
#include "tables/transfer/turn_form.h"

#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/system/process_values.h"
#include "data/system/system_info.h"
#include "platform/dbf/dbf.h"
#include "tables/control/cbetab.h"
#include "tables/transfer/data_transfer.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>

namespace {

constexpr std::size_t maxFileName = 255;

// The default chooser. Only openDbf demands an existing file; the other kinds save, and the dialog
// adds the default suffix when the typed name has none. A cancel or an empty selection gives
// nullopt.
std::optional<std::string> dialogChoice(QWidget* owner, TTurnForm::FileKind kind) {
  QFileDialog dialog(owner);
  switch (kind) {
    case TTurnForm::FileKind::text:
      dialog.setWindowTitle(QStringLiteral("    转存为文本表格文件"));
      dialog.setNameFilter(QStringLiteral("Text files (*.txt *.TXT)"));
      dialog.setDefaultSuffix(QStringLiteral("TXT"));
      break;
    case TTurnForm::FileKind::html:
      dialog.setWindowTitle(QStringLiteral("文件选择"));
      dialog.setNameFilter(QStringLiteral("*.HTM (*.htm *.HTM)"));
      dialog.setDefaultSuffix(QStringLiteral("HTM"));
      break;
    case TTurnForm::FileKind::saveDbf:
    case TTurnForm::FileKind::openDbf:
      dialog.setWindowTitle(QStringLiteral("数据库文件选择"));
      dialog.setNameFilter(QStringLiteral("DBF files (*.dbf *.DBF)"));
      dialog.setDefaultSuffix(QStringLiteral("DBF"));
      break;
  }
  if (kind == TTurnForm::FileKind::openDbf) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

// Held in a function-local static, so a chooser installed by setFileChooser serves every later
// choice until it is replaced.
TTurnForm::FileChooser& chooser() {
  static TTurnForm::FileChooser c = dialogChoice;
  return c;
}

// BaseTableMode picks the register, SLIST.DBF for base tables and MLIST.DBF otherwise, and also
// sets the context's baseTable flag.
TransferContext contextOf(INPUTKnl* kernel) {
  return {kernel, makeYearPath(BaseTableMode ? "SLIST.DBF" : "MLIST.DBF"), BaseTableMode != 0};
}

}  // namespace

// An empty chooser puts the dialog back, so chooser() never holds an empty function to call.
void TTurnForm::setFileChooser(FileChooser c) { chooser() = c ? std::move(c) : FileChooser(dialogChoice); }

TTurnForm::TTurnForm(QWidget* owner, INPUTKnl* kernel) : QDialog(owner), knl(kernel) {
  setWindowTitle(QStringLiteral("数据转入转出"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no border icons
  setFixedSize(285, 291);
  QFont font(QStringLiteral("Unifont"));
  font.setPixelSize(16);
  setFont(font);
  auto button = [&](const QString& caption, int x, int y, int w, void (TTurnForm::*handler)()) {
    auto* b = new QPushButton(caption, this);
    b->setGeometry(x, y, w, 25);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  LMDButton1 = button(QStringLiteral("&H.转成HTML文件"), 24, 40, 233, &TTurnForm::LMDButton1Click);
  turnToText = button(QStringLiteral("&T.转成文本文件"), 24, 80, 233, &TTurnForm::turnToTextClick);
  // Left blank here; prepare() gives it its caption, which depends on plainCopy().
  turnToOtherMachine = button(QString(), 24, 120, 233, &TTurnForm::turnToOtherMachineClick);
  recieveOtherMachine =
      button(QStringLiteral("[R]接收来自其他机器的数据"), 24, 160, 233, &TTurnForm::recieveOtherMachineClick);
  OKButton = button(QStringLiteral("&O.关闭"), 112, 232, 75, &QDialog::accept);
}

// Analysis and result views always copy plainly. Otherwise the data file's name decides, through
// isPlainCopyFile.
bool TTurnForm::plainCopy() const {
  return AnalysisMode || ResultViewMode || (knl && knl->dataFile && isPlainCopyFile(d4fileName(knl->dataFile)));
}

// Always returns 1, so showTurnForm always opens the dialog.
int TTurnForm::prepare() {
  const bool plain = plainCopy();
  turnToOtherMachine->setText(plain ? QStringLiteral("&O.转成DBF格式的文件")
                                    : QStringLiteral("&O.转成其他机器可接收的数据"));
  recieveOtherMachine->setVisible(!plain);
  return 1;
}

std::optional<std::string> TTurnForm::chooseFileFor(QWidget* owner, FileKind kind) {
  std::optional<std::string> name = chooser()(owner, kind);
  // A 300-character path is rejected like a cancel, and the calling click handler then does
  // nothing.
  if (!name || name->empty() || name->size() > maxFileName) return std::nullopt;
  return name;
}

void TTurnForm::LMDButton1Click() {
  // When the current table is not a TCBETAB, the HTML and text conversions do nothing and no
  // dialog appears.
  auto* tab = dynamic_cast<TCBETAB*>(CurCBETAB);
  if (!tab) return;
  if (const auto path = chooseFile(FileKind::html)) tab->TurnTableToHTM(*path);
}

void TTurnForm::turnToTextClick() {
  auto* tab = dynamic_cast<TCBETAB*>(CurCBETAB);
  if (!tab) return;
  if (const auto path = chooseFile(FileKind::text)) tab->TurnTable(*path);
}

void TTurnForm::turnToOtherMachineClick() {
  if (const auto path = chooseFile(FileKind::saveDbf)) exportData(*path);
}

void TTurnForm::recieveOtherMachineClick() {
  if (const auto path = chooseFile(FileKind::openDbf)) importData(*path);
}

bool TTurnForm::exportData(const std::string& path) {
  if (!knl || !knl->dataFile) return false;
  // An analysis or transcription view writes the result it shows.
  if (plainCopy()) return exportPlainData(*knl, path);
  return exportUnitData(contextOf(knl), path);
}

bool TTurnForm::importData(const std::string& path) {
  // Plain copies have no register fields to match, so importing is refused without a message.
  if (plainCopy()) return false;  // only ordinary report data is taken in
  return importUnitData(contextOf(knl), path);
}

void showTurnForm() {
  TTurnForm form(QApplication::activeWindow(), curKnl);
  if (form.prepare()) form.exec();
}
