// The keyboard rules every window shares: a dialog's every way out takes its
// close path (or presses its close button), Return and Enter press the
// focused push or tool button, and Qt's own dialogs speak Chinese.
#include "platform/ui/close_path_dialog.h"
#include "platform/ui/confirming_button.h"
#include "platform/ui/keyboard_conventions.h"
#include "platform/ui/qt_translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A dialog whose close path counts its checks and its leavings, and may
// refuse.
class Counted : public ui::ClosePathDialog {
 public:
  bool allow = true;
  int asked = 0;
  int left = 0;
  QPushButton* closeButton = new QPushButton(QStringLiteral("&X.关闭"), this);
  QLineEdit* edit = new QLineEdit(this);
  Counted() {
    auto* l = new QVBoxLayout(this);
    l->addWidget(edit);
    l->addWidget(closeButton);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  }

 protected:
  bool canClose() override {
    ++asked;
    return allow;
  }
  void closing() override { ++left; }
};

TEST(ClosePathDialog, EveryWayOutAsksTheCloseCheckAndRunsTheLeavingOnce) {
  struct Way {
    const char* name;
    std::function<void(Counted&)> leave;
  } ways[] = {
      {"close button", [](Counted& d) { d.closeButton->click(); }},
      {"title bar", [](Counted& d) { d.close(); }},
      {"Esc in the edit", [](Counted& d) { QTest::keyClick(d.edit, Qt::Key_Escape); }},
      {"reject()", [](Counted& d) { d.reject(); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    Counted d;
    d.show();
    d.allow = false;
    w.leave(d);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.asked, 1);
    EXPECT_EQ(d.left, 0);
    d.allow = true;
    w.leave(d);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.asked, 2);
    EXPECT_EQ(d.left, 1);
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
}

TEST(ClosePathDialog, EscPressesANamedCloseButtonOnceEvenWhenItRejects) {
  Counted d;
  int clicks = 0;
  // A close button that does its own work and then rejects.
  d.closeButton->disconnect();
  QObject::connect(d.closeButton, &QPushButton::clicked, &d, [&] {
    ++clicks;
    d.reject();
  });
  d.setCloseButton(d.closeButton);
  d.show();
  QTest::keyClick(d.edit, Qt::Key_Escape);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.left, 1);
  // The title bar's close does not press it.
  d.show();
  d.close();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(d.isVisible());
}

// A window active on the display, with its focus where asked.
void activate(QWidget& w, QWidget* focus) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  focus->setFocus();
  ASSERT_TRUE(focus->hasFocus());
}

TEST(KeyboardConventions, ReturnAndEnterPressTheFocusedButtonAndTheDefaultKeepsItsRole) {
  ui::installKeyboardConventions();
  ui::installKeyboardConventions();  // once is what counts

  // A plain window (not a dialog): Qt alone ignores Return on a button there.
  QWidget plain;
  auto* first = new QPushButton(QStringLiteral("&A"), &plain);
  auto* second = new QPushButton(QStringLiteral("&B"), &plain);
  new QVBoxLayout(&plain);
  plain.layout()->addWidget(first);
  plain.layout()->addWidget(second);
  auto* tool = new QToolButton(&plain);
  tool->setFocusPolicy(Qt::TabFocus);
  plain.layout()->addWidget(tool);
  int firstClicks = 0, secondClicks = 0, toolClicks = 0;
  QObject::connect(tool, &QToolButton::clicked, [&] { ++toolClicks; });
  QObject::connect(first, &QPushButton::clicked, [&] { ++firstClicks; });
  QObject::connect(second, &QPushButton::clicked, [&] { ++secondClicks; });
  activate(plain, second);
  QTest::keyClick(second, Qt::Key_Return);
  QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(second, Qt::Key_Return, Qt::ControlModifier);  // not a press
  EXPECT_EQ(secondClicks, 2);
  EXPECT_EQ(firstClicks, 0);
  // A tool button in the Tab order is pressed the same way.
  tool->setFocus();
  ASSERT_TRUE(tool->hasFocus());
  QTest::keyClick(tool, Qt::Key_Return);
  QTest::keyClick(tool, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(toolClicks, 2);
  EXPECT_EQ(secondClicks, 2);
  plain.hide();

  // A dialog: the focused button wins over the default, even one that is
  // not an auto-default; with the focus in an edit the default takes Return.
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  auto* ok = new QPushButton(QStringLiteral("&O.确定"), &dialog);
  auto* other = new QPushButton(QStringLiteral("&T.其他"), &dialog);
  ok->setDefault(true);
  other->setAutoDefault(false);
  auto* l = new QVBoxLayout(&dialog);
  l->addWidget(edit);
  l->addWidget(ok);
  l->addWidget(other);
  int okClicks = 0, otherClicks = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
  QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
  activate(dialog, other);
  QTest::keyClick(other, Qt::Key_Return);
  EXPECT_EQ(otherClicks, 1);
  EXPECT_EQ(okClicks, 0);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(otherClicks, 1);
}

// A dialog without an explicit default: Return from a field, a list, a combo
// or a check box presses none of its buttons (Qt alone makes the first
// auto-default button the default, here the print button); Return on a
// focused button still presses it, and an explicit default keeps its role.
TEST(KeyboardConventions, ADialogHasNoImplicitDefaultButton) {
  ui::installKeyboardConventions();
  QDialog dialog;
  auto* check = new QCheckBox(QStringLiteral("三维立体图"), &dialog);
  auto* combo = new QComboBox(&dialog);
  combo->addItems({QStringLiteral("线图"), QStringLiteral("直方图")});
  auto* edit = new QLineEdit(&dialog);
  auto* list = new QListWidget(&dialog);
  list->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
  auto* print = new QPushButton(QStringLiteral("&P.打印"), &dialog);
  auto* close = new QPushButton(QStringLiteral("&X.关闭"), &dialog);
  auto* l = new QVBoxLayout(&dialog);
  for (QWidget* w : std::initializer_list<QWidget*>{check, combo, edit, list, print, close}) l->addWidget(w);
  int prints = 0, closes = 0;
  QObject::connect(print, &QPushButton::clicked, [&] { ++prints; });
  QObject::connect(close, &QPushButton::clicked, [&] { ++closes; });
  activate(dialog, check);
  for (QWidget* w : std::initializer_list<QWidget*>{check, combo, edit, list}) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
  }
  EXPECT_EQ(prints, 0);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(print->isDefault());
  print->setFocus();
  QTest::keyClick(print, Qt::Key_Return);
  EXPECT_EQ(prints, 1);
  // A button pressed once is not the default afterwards either.
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(prints, 1);
  dialog.hide();

  // The explicit default, last in the Tab order, takes Return from a field.
  QDialog confirm;
  auto* field = new QLineEdit(&confirm);
  auto* more = new QPushButton(QStringLiteral("&M.更多"), &confirm);
  auto* ok = new QPushButton(QStringLiteral("&O.确定"), &confirm);
  ok->setDefault(true);
  auto* cl = new QVBoxLayout(&confirm);
  cl->addWidget(field);
  cl->addWidget(more);
  cl->addWidget(ok);
  int oks = 0, mores = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
  QObject::connect(more, &QPushButton::clicked, [&] { ++mores; });
  activate(confirm, field);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(oks, 1);
  more->setFocus();
  QTest::keyClick(more, Qt::Key_Return);
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(mores, 1);
  EXPECT_EQ(oks, 2);
}

// Which button of a dialog confirms it: the one marked, a button box's
// accept button, else the one captioned 确定 or OK; none in a window whose
// buttons only close, print or move.
TEST(ConfirmingButton, TheMarkedTheAcceptRoleOrTheOneCaptionedOK) {
  struct Row {
    const char* name;
    std::vector<const char*> captions;
    int confirming;  // index into captions; -1: none
    int marked = -1;
  } rows[] = {
      {"确定 among others", {"&T.其他", "&O.确定", "&C.取消"}, 1},
      {"确 定 spaced, a close mnemonic", {"&X.确 定", "&C.取 消"}, 0},
      {"OK", {"&Cancel", "&OK"}, 1},
      {"closing only", {"&P.打印", "&O.关闭"}, -1},
      {"开始 marked", {"&S.开始", "&C.取消"}, 0, 0},
      {"the mark wins over 确定", {"&O.确定", "&O.设 置"}, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QDialog d;
    std::vector<QPushButton*> buttons;
    for (const char* c : r.captions) buttons.push_back(new QPushButton(QString::fromUtf8(c), &d));
    if (r.marked >= 0) ui::markConfirming(buttons[static_cast<std::size_t>(r.marked)]);
    EXPECT_EQ(ui::confirmingButton(&d), r.confirming < 0 ? nullptr : buttons[static_cast<std::size_t>(r.confirming)]);
  }

  // A button box's accept button, whatever its caption; a hidden 确定 and
  // one of a dialog this one owns do not count.
  QDialog d;
  auto* box = new QDialogButtonBox(&d);
  QPushButton* go = box->addButton(QStringLiteral("&G.执行"), QDialogButtonBox::AcceptRole);
  box->addButton(QStringLiteral("&O.确定"), QDialogButtonBox::RejectRole)->hide();
  EXPECT_EQ(ui::confirmingButton(&d), go);
  QDialog plain;
  (new QPushButton(QStringLiteral("&O.确定"), &plain))->hide();
  auto* owned = new QDialog(&plain);
  new QPushButton(QStringLiteral("&O.确定"), owned);
  EXPECT_EQ(ui::confirmingButton(&plain), nullptr);
}

// Shown, a dialog's confirming button is its default and takes Return from
// a field, without a line of the dialog's own; a default the dialog chose is
// kept.
TEST(ConfirmingButton, BecomesTheDefaultWhenTheDialogIsShown) {
  ui::installKeyboardConventions();
  QDialog d;
  auto* field = new QLineEdit(&d);
  auto* other = new QPushButton(QStringLiteral("&T.其他"), &d);
  auto* ok = new QPushButton(QStringLiteral("&O.确定"), &d);
  auto* l = new QVBoxLayout(&d);
  for (QWidget* w : std::initializer_list<QWidget*>{field, other, ok}) l->addWidget(w);
  int oks = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
  activate(d, field);
  EXPECT_TRUE(ok->isDefault());
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(oks, 1);
  d.hide();

  QDialog chosen;
  auto* own = new QPushButton(QStringLiteral("&Y.是"), &chosen);
  auto* confirm = new QPushButton(QStringLiteral("&O.确定"), &chosen);
  own->setDefault(true);
  chosen.show();
  EXPECT_TRUE(own->isDefault());
  EXPECT_FALSE(confirm->isDefault());
}

bool hasChinese(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

// The texts of the buttons and labels of Qt's own file dialog.
QStringList fileDialogTexts() {
  QFileDialog d(nullptr, QString(), QDir::tempPath());
  d.setOption(QFileDialog::DontUseNativeDialog);
  QStringList texts;
  for (const auto* b : d.findChildren<QPushButton*>()) texts << b->text();
  for (const auto* l : d.findChildren<QLabel*>()) texts << l->text();
  return texts;
}

TEST(QtTranslation, QtsOwnFileDialogSpeaksChinese) {
  EXPECT_FALSE(hasChinese(fileDialogTexts().join(' ')));
  ASSERT_TRUE(ui::installQtTranslation());
  EXPECT_TRUE(ui::installQtTranslation());  // a second call changes nothing
  EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), 1);
  const QStringList texts = fileDialogTexts();
  EXPECT_TRUE(hasChinese(texts.join(' '))) << texts.join(" | ").toStdString();
  // Leave the other tests Qt's own English.
  qDeleteAll(qApp->findChildren<QTranslator*>());
}

}  // namespace
