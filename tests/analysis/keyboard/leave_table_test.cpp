// Every window of the Quelvora control that the stand-in's work tree opens,
// left by its close button, by Esc and by Return on the focused close
// button: the same questions, the same files of the work tree byte for byte,
// the same requests to the server, the same result. Under the keyboard rules
// the control installs when it is created.
#include "analysis/fxdef/fxreg_form.h"
#include "analysis/run/fx_run_form.h"
#include "analysis/run/fx_set_form.h"
#include "analysis/transcription/year_form.h"
#include "analysis/userreg/userreg_form.h"
#include "data/grid/cb_grid.h"
#include "platform/text/gb2312.h"
#include "support/fx_tables.h"
#include "support/fx_work_tree.h"
#include "support/leave_table.h"

#include <QListWidget>
#include <QSpinBox>
#include <QTest>

namespace {

using namespace quelvora;
using testsupport::LeaveBy;
using testsupport::LeaveOutcome;
using testsupport::LeaveRow;

// The work tree after log-on and initialisation, with two analysis tables.
class Scene : public fxtest::WorkTree {
 public:
  Scene() {
    SetUp();
    writeRegistry({{"ZH0001", text::gbLiteral("甲表"), "2", "1", "", "", "", "3", "", "12", "2", "0"},
                   {"JC0002", text::gbLiteral("乙表"), "1", "1", "", "", "", "1", "", "", "", ""}});
    testsupport::writeColItems(box() + "ZH0001/", 3);
    testsupport::writeColItems(box() + "JC0002/", 1);
  }
  void TestBody() override {}
  testsupport::ScriptedSeam& seam() { return seam_; }
  quelvora::TQuelvoraFormX& control() { return form_; }
  testsupport::FakeAppServer& server() { return server_; }
  QString root() const { return dir_.path(); }
  std::string boxDir() const { return box(); }
};

template <class W>
std::function<QAbstractButton*(QWidget*)> button(QPushButton* W::*member) {
  return [member](QWidget* w) -> QAbstractButton* { return qobject_cast<W*>(w)->*member; };
}

struct Case {
  LeaveRow row;
  std::function<QString(Scene&)> open;
  std::function<void(const LeaveOutcome&)> check;  // every way's outcome
};

std::vector<Case> cases() {
  std::vector<Case> c;
  // "&G.提取数据" on the first table: the settings dialog has no close
  // button and ignores Esc; its only way out is its OK (clicked, or Return
  // on it focused), and the request carries what it accepted.
  c.push_back({{"数据提取初始设置", "quelvora::TFXSetForm", {},
                [](QWidget* w) { qobject_cast<TFXSetForm*>(w)->rowNumInput->setValue(12); }, {},
                button(&TFXSetForm::OKButton), {}},
               [](Scene& s) {
                 testsupport::whenModal<TFXRunForm>([&s](TFXRunForm* f) {
                   QTest::keyClick(f->grid, Qt::Key_Home, Qt::ControlModifier);
                   const qsizetype before = s.server().requests().size();
                   f->GetRemoteData->click();
                   EXPECT_TRUE(testsupport::waitUntil([&] { return s.server().requests().size() > before; }));
                   EXPECT_TRUE(testsupport::waitUntil([&] { return f->GetRemoteData->isEnabled(); }));
                   f->CloseButton->click();
                 });
                 s.server().answer("OK", testsupport::mwRecords({"0", "no data"}));
                 s.control().FXRunButton->click();
                 return QString();
               },
               [](const LeaveOutcome& o) {
                 EXPECT_TRUE(o.keptOpen);
                 ASSERT_FALSE(o.requests.isEmpty());
                 EXPECT_TRUE(o.requests.back().startsWith("REMOTEGETFXDATA"));
               }});
  c.push_back({{"分析表处理", "quelvora::TFXRunForm", {}, {}, button(&TFXRunForm::CloseButton), {}, {}},
               [](Scene& s) {
                 s.control().FXRunButton->click();
                 return QString();
               },
               {}});
  c.push_back({{"分析表管理", "quelvora::TFXRegForm", {}, {}, button(&TFXRegForm::CloseButton), {}, {}},
               [](Scene& s) {
                 s.control().FXGLButton->click();
                 return QString();
               },
               {}});
  // The year dialog cannot be cancelled and has no close button: like the
  // settings dialog it ignores Esc, and its OK hands back the year chosen.
  c.push_back({{"选择要过录的年度", "quelvora::TYearForm", {},
                [](QWidget* w) { qobject_cast<TYearForm*>(w)->ListBox->setCurrentRow(1); }, {},
                button(&TYearForm::OKButton), {}},
               [](Scene& s) {
                 testsupport::writeDbf(s.boxDir() + "YEAR.DBF", {{"YEAR", 'C', 4}}, {{"2001"}, {"2002"}});
                 return QString::fromStdString(ShowYearForm(&s.control()));
               },
               [](const LeaveOutcome& o) {
                 EXPECT_TRUE(o.keptOpen);
                 EXPECT_EQ(o.result, QStringLiteral("2002"));
               }});
  c.push_back({{"用户注册", "quelvora::TUSERREGForm", {},
                [](QWidget* w) { w->findChild<QLineEdit*>()->setText(QStringLiteral("wang")); },
                button(&TUSERREGForm::CancelButton), {}, {}},
               [](Scene& s) {
                 s.control().UserRegButton->click();
                 return QString();
               },
               [](const LeaveOutcome& o) { EXPECT_EQ(o.requests.size(), 2); }});  // log-on and initialisation only
  return c;
}

LeaveOutcome outcome(const Case& c, LeaveBy by) {
  Scene s;
  return testsupport::leaveOutcome(c.row, by, s.seam(), [&] { return c.open(s); }, s.root(),
                                   [&] { return s.server().requests(); });
}

TEST(LeaveTable, EscAndReturnOnTheCloseButtonLeaveEveryWindowAsItsCloseButtonDoes) {
  testsupport::expectEveryWayOutAsTheCloseButton(cases(), outcome);
}

}  // namespace
