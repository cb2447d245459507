// The system's message box, question box and progress window under the
// offscreen platform, driven through the same calls the program makes.
#include "data/formula/error4.h"
#include "data/system/message_form.h"
#include "data/system/message_lines.h"
#include "data/system/messages.h"
#include "data/system/meter.h"
#include "data/system/meter_form.h"
#include "data/system/system_seam.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "support/meter_windows.h"
#include "support/modal.h"
#include "support/scripted_seam.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the message box once it is shown modally, recording what it showed.
struct SeenBox {
  QString caption, okText, cancelText, message;
  bool cancelVisible = true;
  int okLeft = -1;
  QSize size;
};

// Polls for the modal box while it is shown and acts on it once.
class BoxDriver {
 public:
  BoxDriver(SeenBox& seen, std::function<void(TMessageForm&)> act) : seen_(seen), act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
  }

 private:
  void poll() {
    auto* form = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
    if (!form) return;
    timer_.stop();
    seen_.caption = form->windowTitle();
    seen_.okText = form->OKButton->text();
    seen_.cancelText = form->CancelButton->text();
    seen_.cancelVisible = form->CancelButton->isVisible();
    seen_.okLeft = form->OKButton->x();
    seen_.message = form->messageText;
    seen_.size = form->size();
    act_(*form);
  }
  SeenBox& seen_;
  std::function<void(TMessageForm&)> act_;
  QTimer timer_;
};

class SystemBoxes : public ::testing::Test {
 protected:
  ui::ScopedSeam scoped{systemSeam()};
};

TEST_F(SystemBoxes, InfoBoxHasOneCentredButton) {
  SeenBox seen;
  BoxDriver driver(seen, [](TMessageForm& f) { f.OKButton->click(); });
  showInfo(QStringLiteral("第一行\r\n第二行\r\n第三行"));
  EXPECT_EQ(seen.caption, QStringLiteral("提示信息"));
  EXPECT_EQ(seen.okText, QStringLiteral("&Y.确定"));
  EXPECT_FALSE(seen.cancelVisible);
  EXPECT_EQ(seen.okLeft, (312 - 72) / 2);
  EXPECT_EQ(seen.size, QSize(312, 180));
  EXPECT_EQ(seen.message, QStringLiteral("第一行\r\n第二行\r\n第三行"));
}

// The engine's error box holds more lines than the standard box: a long
// file name and several details make the box larger, so that every line
// lies inside it and above the button. A short text keeps 312 by 180.
TEST_F(SystemBoxes, TheBoxGrowsWithItsText) {
  const std::string path = "/home/operator/QZStat/2002/C10101/01/SDATA1.DBF";
  struct Case {
    const char* name;
    QString text;
    bool standard;
  } cases[] = {
      {"engine error", error4message(-60, path.c_str(), "Data4::open", "code4open"), false},
      {"many lines", QStringLiteral("一\r\n二\r\n三\r\n四\r\n五\r\n六\r\n七\r\n八"), false},
      {"three lines", QStringLiteral("第一行\r\n第二行\r\n第三行"), true},
      {"one long line", QStringLiteral("有数据没有填好的单位或校核不平的单位,继续汇总吗?"), true},
  };
  for (const Case& c : cases) {
    TMessageForm form;
    form.setSingleButton();
    form.messageText = c.text;
    form.show();
    const QRect text = form.textBounds();
    const QRect button = form.OKButton->geometry();
    EXPECT_TRUE(form.rect().contains(text)) << c.name;
    // The lines keep a margin from both sides of the box.
    EXPECT_GE(text.left(), 8) << c.name;
    EXPECT_LE(text.right(), form.width() - 8) << c.name;
    EXPECT_LE(text.bottom(), button.top()) << c.name;
    EXPECT_TRUE(form.rect().contains(button)) << c.name;
    EXPECT_EQ(button.left() + button.width() / 2, form.width() / 2) << c.name;
    EXPECT_EQ(form.size() == QSize(312, 180), c.standard) << c.name;
  }
}

// Rows of the box above its buttons that hold ink, as bands of touching rows.
std::vector<std::pair<int, int>> inkBands(TMessageForm& form) {
  QImage image(form.size(), QImage::Format_RGB32);
  form.render(&image);
  const QRgb face = image.pixel(1, 1);
  std::vector<std::pair<int, int>> bands;
  bool inBand = false;
  for (int y = 0; y < form.OKButton->y(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixel(x, y) != face;
    if (ink && !inBand) bands.push_back({y, y});
    if (ink) bands.back().second = y;
    inBand = ink;
  }
  return bands;
}

// The engine's error box and a long question as the operator sees them:
// every line stands apart from the next, none drawn over or touching
// another, and the question's comma stays on its line, not alone with the
// character before it on a line of their own.
TEST_F(SystemBoxes, TheLinesStandApart) {
  const struct {
    const char* name;
    QString text;
    bool question;
    int lines;
  } cases[] = {
      {"engine error", error4message(-460, "Unknown field type"), false, 3},
      {"long question",
       QStringLiteral("表工业企业经济指标表填报单位库中,\r\n没有<北京市第一机床厂>单位,\r\n添加此单位吗?"), true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMessageForm form;
    if (!c.question) form.setSingleButton();
    form.messageText = c.text;
    form.show();
    const auto bands = inkBands(form);
    ASSERT_EQ(static_cast<int>(bands.size()), c.lines);
    // A band no higher than the ink of one line: no line drawn into another.
    const QFontMetrics fm(ui::makeFont(ui::FontSpec{"Fixedsys", 18}));
    const int lineInk = fm.boundingRect(QStringLiteral("表Error Number|")).height();
    for (const auto& [top, bottom] : bands) EXPECT_LE(bottom - top + 1, lineInk) << top;
  }
}

// The laid-out lines: one rectangle per line, each holding the ink of its
// line, inside the box and above the buttons, each apart from the next.
TEST_F(SystemBoxes, TheLineRectanglesHoldTheirInkAndNeverMeet) {
  const std::string path = "/home/operator/QZStat/2002/C10101/01/SDATA1.DBF";
  const QString texts[] = {
      error4message(-460, "Unknown field type"),
      error4message(-60, path.c_str(), "Data4::open", "code4open"),
      QStringLiteral("表工业企业主要经济指标汇总表填报单位库中,\r\n没有<北京市第一机床厂>单位,\r\n添加此单位吗?"),
      QStringLiteral("一\r\n二\r\n三\r\n四\r\n五\r\n六\r\n七\r\n八"),
  };
  const QFontMetrics fm(ui::makeFont(ui::FontSpec{"Fixedsys", 18}));
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    TMessageForm form;
    form.messageText = text;
    form.show();
    const QStringList lines = form.shownLines();
    const std::vector<QRect>& rects = form.lineRects();
    ASSERT_EQ(rects.size(), static_cast<std::size_t>(lines.size()));
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const QString& line = lines[static_cast<qsizetype>(i)];
      EXPECT_FALSE(line.startsWith(QLatin1Char(',')) || line.startsWith(QStringLiteral("，"))) << i;
      if (!line.isEmpty()) {
        EXPECT_TRUE(rects[i].contains(fm.boundingRect(line).translated(form.lineOrigins()[i]))) << i;
      }
      EXPECT_TRUE(form.rect().contains(rects[i])) << i;
      EXPECT_LT(rects[i].bottom(), form.OKButton->y()) << i;
      if (i > 0) {
        EXPECT_GT(rects[i].top(), rects[i - 1].bottom() + 1) << "line " << i << " meets the one above";
      }
    }
  }
}

TEST_F(SystemBoxes, QuestionAnswersAndCaptions) {
  struct Case {
    const char* name;
    std::function<void(TMessageForm&)> act;
    int expected;
  };
  const Case cases[] = {
      {"ok", [](TMessageForm& f) { f.OKButton->click(); }, 1},
      {"cancel", [](TMessageForm& f) { f.CancelButton->click(); }, 0},
      {"closed otherwise", [](TMessageForm& f) { f.reject(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SeenBox seen;
    BoxDriver driver(seen, c.act);
    int answer = askConfirm(QStringLiteral("继续汇总吗?"), QStringLiteral("是"), QStringLiteral("否"));
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(seen.caption, QStringLiteral("提示信息"));
    EXPECT_EQ(seen.okText, QStringLiteral("是"));
    EXPECT_EQ(seen.cancelText, QStringLiteral("否"));
    EXPECT_TRUE(seen.cancelVisible);
  }
}

// A box belongs to the window the operator was working in; when that window
// is destroyed while the box is up (closed from elsewhere), the box goes
// with it and the call returns as if the box had been closed, freeing
// nothing twice. Both seams, every kind of box.
TEST(BoxWithItsWindow, GoesWithTheWindowDestroyedWhileItIsUp) {
  const struct {
    const char* name;
    ui::MessageSeam& seam;
  } seams[] = {{"program", systemSeam()}, {"Qt", ui::qtSeam()}};
  const struct {
    const char* name;
    std::function<bool()> call;
  } kinds[] = {
      {"information", [] { return (showInfo(QStringLiteral("x")), false); }},
      {"question", [] { return askConfirm(QStringLiteral("x"), QStringLiteral("是"), QStringLiteral("否")) == 1; }},
      {"error", [] { return (showError(QStringLiteral("x")), false); }},
  };
  for (const auto& s : seams) {
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(s.name) + " " + k.name);
      ui::ScopedSeam scope{s.seam};
      QPointer<QWidget> window = new QWidget;
      window->show();
      window->activateWindow();
      ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 2000));
      QPointer<QWidget> box;
      QTimer poll;
      int ticks = 0;
      QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (m && window && m->parentWidget() == window) {
          box = m;
          delete window;
        } else if (m && ++ticks > 400) {
          m->reject();  // a box not the window's: closed, the test fails below
        }
      });
      poll.start(5);
      EXPECT_FALSE(k.call());
      EXPECT_TRUE(box.isNull() && window.isNull()) << "the box was not the window's";
      delete window;
    }
  }
}

TEST(MessageForm, DefaultCaptionsAndPlaces) {
  TMessageForm f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("提示信息"));
  EXPECT_EQ(f.OKButton->text(), QStringLiteral("&Y.确定"));
  EXPECT_EQ(f.CancelButton->text(), QStringLiteral("&N.取消"));
  EXPECT_EQ(f.OKButton->geometry(), QRect(72, 125, 72, 25));
  EXPECT_EQ(f.CancelButton->geometry(), QRect(168, 125, 72, 25));
  EXPECT_EQ(f.answer, 0);
  // Drawing a wrapped multi-line text must not fail.
  f.messageText = QStringLiteral("一段很长很长的说明文字，需要在窗口宽度之内折行显示出来。\r\n第二行");
  QImage img(f.size(), QImage::Format_ARGB32);
  f.render(&img);
}

TEST(MeterForm, EmptyBarAtMaximumZeroAndTruncation) {
  ui::ScopedSeam scoped{systemSeam()};
  meter m(100, 120, 540, 300, QStringLiteral("正在转出数据..."), 0);
  auto* form = qobject_cast<TMeterForm*>(QApplication::activeWindow());
  TMeterForm* shown = form;
  if (!shown) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* mf = qobject_cast<TMeterForm*>(w); mf && mf->isVisible()) shown = mf;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowTitle(), QStringLiteral("正在转出数据..."));
  // Maximum 0: an empty bar, not a busy indicator (a 0..0 range).
  EXPECT_GT(shown->Progress->maximum(), shown->Progress->minimum());
  EXPECT_EQ(shown->Progress->value(), 0);

  m.setMax(12.9);
  EXPECT_EQ(shown->maxValue(), 12);
  EXPECT_DOUBLE_EQ(m.maxValue, 12.9);
  m.setPos(6.7);
  EXPECT_EQ(shown->userValue(), 6);
  EXPECT_EQ(shown->percentText(), QStringLiteral("50%"));
  // Beyond the maximum the value is passed on unchanged; the bar is full.
  m.setPos(24);
  EXPECT_EQ(shown->userValue(), 24);
  EXPECT_EQ(shown->Progress->value(), shown->Progress->maximum());
  EXPECT_EQ(shown->percentText(), QStringLiteral("200%"));
}

TEST(MeterForm, ClosesWithTheMeter) {
  ui::ScopedSeam scoped{systemSeam()};
  auto visibleMeters = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TMeterForm*>(w) && w->isVisible()) ++n;
    return n;
  };
  int before = visibleMeters();
  {
    meter m(100, 120, 540, 300, QStringLiteral("正在连接文件..."), 100);
    EXPECT_EQ(visibleMeters(), before + 1);
  }
  EXPECT_EQ(visibleMeters(), before);
}

// The meter stays on top of every window, yet never covers a box: while the
// program's box, question or error box is up its window is hidden, and it
// comes back with the meter's next position (so a meter that ends with the
// message does not flash up again).
TEST(MeterForm, IsHiddenWhileABoxIsUp) {
  ui::ScopedSeam scoped{systemSeam()};
  meter m(100, 120, 540, 300, QStringLiteral("正在进行基层汇总..."), 10);
  ASSERT_EQ(testsupport::meterWindows().shown, 1);
  const struct {
    const char* name;
    std::function<void()> show;
  } boxes[] = {
      {"information", [] { showInfo(QStringLiteral("不能建立文件")); }},
      {"question", [] { askConfirm(QStringLiteral("继续吗?"), QStringLiteral("是"), QStringLiteral("否")); }},
      {"error", [] { showError(QStringLiteral("读文件错")); }},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.name);
    testsupport::MeterWindows during;
    QString shownBox;
    testsupport::whenModal<QDialog>([&](QDialog* box) {
      during = testsupport::meterWindows();
      shownBox = QString::fromLatin1(box->metaObject()->className());
      box->reject();
    });
    b.show();
    EXPECT_FALSE(shownBox.isEmpty());
    EXPECT_EQ(during.open, 1);
    EXPECT_EQ(during.shown, 0);
    EXPECT_EQ(testsupport::meterWindows().shown, 0);
    m.setPos(5);
    EXPECT_EQ(testsupport::meterWindows().shown, 1);
  }
}

TEST(MessageCalls, CaptionsReachTheSeam) {
  testsupport::ScriptedSeam seam;
  ui::ScopedSeam scoped{seam};
  showInfo(QStringLiteral("文本转换完毕"));
  showError(QStringLiteral("读文件错"));
  seam.answers = {false};
  EXPECT_EQ(askConfirm(QStringLiteral("换盘?"), QStringLiteral("换盘"), QStringLiteral("终止")), 0);
  ASSERT_EQ(seam.events.size(), 3u);
  EXPECT_EQ(seam.events[0].caption, QStringLiteral("提示信息"));
  EXPECT_EQ(seam.events[1].kind, testsupport::SeamEvent::SystemError);
  EXPECT_EQ(seam.events[1].caption, QStringLiteral("用户端信息"));
  EXPECT_EQ(seam.events[2].caption, QStringLiteral("提示信息"));
  EXPECT_EQ(seam.beeps, 0);  // the boxes themselves make no sound
}

// Wrapping in the box's font (Han characters 18 pixels, Latin 9): at
// character boundaries, a closing mark kept with its line when it fits beside
// it or else taking the character before it along, Latin words broken at
// blanks, a file name anywhere, empty lines kept.
TEST(MessageLines, WrapAtCharactersKeepingMarksAndWords) {
  const QFontMetrics fm(ui::makeFont(ui::FontSpec{"Fixedsys", 18}));
  ASSERT_EQ(fm.horizontalAdvance(QStringLiteral("大")), 18);
  ASSERT_EQ(fm.horizontalAdvance(QStringLiteral("a")), 9);
  const QString sixteen = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己");  // 288 pixels
  const struct {
    const char* name;
    QString text;
    QStringList lines;
  } cases[] = {
      {"a comma hangs beside a full line", sixteen + QStringLiteral(",后"), {sixteen + ",", QStringLiteral("后")}},
      {"a wide comma takes the character before it down", sixteen + QStringLiteral("，后"),
       {sixteen.left(15), QStringLiteral("己，后")}},
      {"an opening mark goes down", sixteen.left(15) + QStringLiteral("(甲)"),
       {sixteen.left(15), QStringLiteral("(甲)")}},
      {"Latin words break at blanks", QStringLiteral("Unknown field type in the formula of column three"),
       {QStringLiteral("Unknown field type in the"), QStringLiteral("formula of column three")}},
      {"a file name breaks anywhere", QStringLiteral("/home/operator/QZStat/2002/C10101/SDATA1.DBF"),
       {QStringLiteral("/home/operator/QZStat/2002/C1010"), QStringLiteral("1/SDATA1.DBF")}},
      {"empty lines stay", QStringLiteral("\r\n\r\nError Number  -460"),
       {QString(), QString(), QStringLiteral("Error Number  -460")}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wrapMessageLines(c.text, fm, 288, 12).join('|').toStdString(), c.lines.join('|').toStdString()) << c.name;

  // Mixed Latin and double-byte text: every line is whole GB2312 and the
  // lines put together give the text back.
  const QString mixed = QStringLiteral("表C10101工业企业主要经济指标A20101汇总表的第3栏L3=L1+L2不平,差额12.5万元");
  const QStringList lines = wrapMessageLines(mixed, fm, 100, 0);
  EXPECT_GT(lines.size(), 3);
  for (const QString& line : lines) {
    EXPECT_TRUE(text::encode(line).has_value()) << line.toStdString();
    EXPECT_LE(fm.horizontalAdvance(line), 100) << line.toStdString();
  }
  EXPECT_EQ(lines.join(QString()), mixed);
}

}  // namespace
