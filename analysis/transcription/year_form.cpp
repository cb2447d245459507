/*
 * Fills the year list from the data box's YEAR.DBF while the dialog is built, and hands back the
 * first four bytes of the chosen entry's GB2312 text. Both OK and activating an entry close the
 * dialog through acceptValues.
 */
#include "analysis/transcription/year_form.h"

#include "analysis/environment/remote_env.h"
#include "data/system/messages.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvora {

TYearForm::TYearForm(QWidget* parent) : ui::ValuesDialog(parent) {
  setWindowTitle(QString::fromUtf8("选择要过录的年度"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no border icons
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  ListBox = new QListWidget(this);
  OKButton = new QPushButton(QString::fromUtf8("&O.确定"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addStretch();
  auto* main = new QVBoxLayout(this);
  main->addWidget(ListBox);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);  // a dialog's border: no other size
  connect(OKButton, &QPushButton::clicked, this, [this] { acceptValues(); });
  connect(ListBox, &QListWidget::itemActivated, this, [this] { acceptValues(); });
  FormCreate();
}

void TYearForm::FormCreate() {
  const auto path = os::findExisting(boxDir() + "YEAR.DBF");
  // With no file the list stays empty, and selectedYear then returns "".
  if (!path) return;
  Code4 settings;
  settings.autoOpen = 0;
  // With errOpen off, a failed open is judged here by the null table or a negative errorCode,
  // which shows the path.
  settings.errOpen = 0;
  Data4* data = d4open(settings, path->c_str());
  if (!data || settings.errorCode < 0) {
    showInfo(QString::fromUtf8("不能打开%1").arg(QString::fromStdString(*path)));
    code4close(&settings);
    return;
  }
  Field4* year = d4fieldJ(data, 1);
  // The loop ends when d4top or d4skip returns nonzero, end of file included. It does not run at
  // all when the table has no field 1.
  for (int rc = d4top(data); year && rc == 0; rc = d4skip(data, 1))
    ListBox->addItem(text::decode(text::trim(year->str())) + QString::fromUtf8("年度"));
  code4close(&settings);
  // Selecting the first row gives the dialog a current item, so OK without a click still returns a
  // year.
  if (ListBox->count() > 0) ListBox->setCurrentRow(0);
}

std::string TYearForm::selectedYear() const {
  const QListWidgetItem* item = ListBox->currentItem();
  if (!item) return {};
  const auto bytes = text::encode(item->text());
  // substr counts bytes, so four ASCII digits followed by 年度 give just the digits. Text that
  // cannot be encoded gives "".
  return bytes ? bytes->substr(0, 4) : std::string();
}

std::string ShowYearForm(QWidget* parent) {
  TYearForm form(parent);
  form.exec();
  return form.selectedYear();
}

}  // namespace quelvora
