// No box or question lies under a progress window: the seam puts every open
// progress window aside while a box is up, and a window comes back at its
// next report once no box is up.
#include "platform/ui/message_seam.h"

#include "support/modal.h"
#include "support/scripted_seam.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <gtest/gtest.h>

namespace {

using testsupport::SeamEvent;

TEST(MessageSeam, ProgressWindowsAreAsideWhileEveryKindOfBoxIsUp) {
  testsupport::ScriptedSeam s;
  ui::ScopedSeam scope{s};
  ui::MessageSeam& seam = ui::seam();
  seam.information(QStringLiteral("提示信息"), QStringLiteral("before"));
  auto first = seam.openProgress(QStringLiteral("正在转出数据..."), 10);
  seam.information(QStringLiteral("提示信息"), QStringLiteral("information"));
  seam.question(QStringLiteral("提示信息"), QStringLiteral("question"), QStringLiteral("是"), QStringLiteral("否"));
  seam.systemError(QStringLiteral("用户端信息"), QStringLiteral("error"));
  // Still aside after the boxes: back only with its next report.
  EXPECT_EQ(s.progressAside, 1);
  first->setPosition(3);
  EXPECT_EQ(s.progressAside, 0);
  EXPECT_EQ(s.positions, std::vector<long long>{3});
  auto second = seam.openProgress(QStringLiteral("正在压缩文件..."), 5);
  seam.information(QStringLiteral("提示信息"), QStringLiteral("two open"));
  EXPECT_EQ(s.progressAside, 2);
  first->setCaption(QStringLiteral("正在转出数据..."));
  EXPECT_EQ(s.progressAside, 1);
  second.reset();  // a window closed while aside leaves nothing behind
  EXPECT_EQ(s.progressAside, 0);
  EXPECT_EQ(s.progressOpen, 1);

  const struct {
    const char* text;
    int open, shown;
  } expected[] = {{"before", 0, 0}, {"information", 1, 0}, {"question", 1, 0}, {"error", 1, 0}, {"two open", 2, 0}};
  std::vector<const SeamEvent*> boxes;
  for (const SeamEvent& e : s.events)
    if (e.kind != SeamEvent::ProgressOpened) boxes.push_back(&e);
  ASSERT_EQ(boxes.size(), std::size(expected));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i]->text, QString::fromLatin1(expected[i].text));
    EXPECT_EQ(boxes[i]->progressOpen, expected[i].open) << expected[i].text;
    EXPECT_EQ(boxes[i]->progressShown, expected[i].shown) << expected[i].text;
  }
}

// The plain Qt seam's own windows: the progress dialog is hidden while its
// message box is up, and shown again with the next position.
TEST(MessageSeam, TheQtProgressDialogIsHiddenWhileTheQtBoxIsUp) {
  ui::ScopedSeam scope{ui::qtSeam()};
  auto progress = ui::seam().openProgress(QStringLiteral("正在转出数据..."), 10);
  auto dialogs = [] {
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) shown += qobject_cast<QProgressDialog*>(w) && w->isVisible();
    return shown;
  };
  ASSERT_EQ(dialogs(), 1);
  int duringBox = -1;
  QString boxText;
  testsupport::whenModal<QMessageBox>([&](QMessageBox* box) {
    duringBox = dialogs();
    boxText = box->text();
    box->accept();
  });
  ui::seam().information(QStringLiteral("提示信息"), QStringLiteral("不能建立文件"));
  EXPECT_EQ(boxText, QStringLiteral("不能建立文件"));
  EXPECT_EQ(duringBox, 0);
  progress->setPosition(5);
  EXPECT_EQ(dialogs(), 1);
}

}  // namespace
