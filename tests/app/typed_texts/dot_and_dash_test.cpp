// The middle dot of names (阿沛·阿旺晋美) and the dash, as input methods type
// them (U+00B7, U+2014), are GB2312's A1A4 and A1AA: a box takes them, key by
// key or committed whole, stores them as those bytes and sends them as those
// bytes, a password among the texts sent. A stored text that ends in half a
// character (cut by another tool) is never joined to what is typed after it.
#include "../packages/packages_fixture.h"
#include "supplementary_items.h"

#include "app/input/input_window.h"
#include "app/input/other_input_form.h"
#include "app/remote/remote_pack_form.h"
#include "support/dbf_peer_read.h"
#include "support/fake_app_server.h"
#include "support/modal.h"
#include "support/tables/layout_builders.h"
#include "support/stored_text_edits.h"
#include "support/typing.h"

#include <QInputMethodEvent>
#include <QTest>

#include <fstream>
#include <iterator>

namespace {

using namespace totalstest;

struct Typing {
  const char* text;
  bool composed;  // one input-method commit, else a key per character
  std::string bytes;
};

const Typing kTypings[] = {
    {"阿沛·阿旺", false, "\xB0\xA2\xC5\xE6\xA1\xA4\xB0\xA2\xCD\xFA"},
    {"甲——乙", false, "\xBC\xD7\xA1\xAA\xA1\xAA\xD2\xD2"},
    {"阿沛·阿旺", true, "\xB0\xA2\xC5\xE6\xA1\xA4\xB0\xA2\xCD\xFA"},
    {"甲——乙", true, "\xBC\xD7\xA1\xAA\xA1\xAA\xD2\xD2"},
};

std::string nameOf(const Typing& t) { return std::string(t.text) + (t.composed ? ", composed" : ", by keys"); }

// Types at the box's cursor, what each key posts handled before the next.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one run of 补充项录入 saw.
struct Seen {
  QString typed;  // the box's text after the typing
  QStringList shown;
  int beeps = 0;
  std::string before, after;  // SDATA1.DBF
  std::string stored;         // the text item's field, trimmed
  std::string peer;           // that field as python3-dbf reads it
};

// 补充项录入 over the data-entry window of U1, its text item 填表人 holding
// `stored`: act types into the box, then O.确定 is clicked.
Seen supplementaryItem(const std::string& stored, const std::function<void(QLineEdit*)>& act) {
  Totals t;
  const std::string items = t.file("SDATA1.DBF");
  Seen seen;
  typedtexts::runSupplementaryItems(
      t, stored,
      [&](zemb::TInputWindow& w) {
        EXPECT_EQ(w.knl->unitCode, U1);
        seen.before = fileBytes(items);
        t.seam.events.clear();
        t.seam.beeps = 0;
      },
      [&](zemb::TOtherInputForm* f) {
        TFieldEdit* box = f->editors.at(1);
        box->setFocus();
        act(box);
        seen.typed = box->text();
        f->OKButton->click();
        if (f->isVisible()) f->close();
      });
  seen.shown = t.seam.shownTexts();
  seen.beeps = t.seam.beeps;
  seen.after = fileBytes(items);
  for (const auto& r : testsupport::readDbf(items))
    if (text::trim(r.values.at(0)) == U1) seen.stored = text::trim(r.values.at(2));
  // Another reader reads a text that decodes whole (not one ending in half
  // a character).
  if (seen.after != seen.before && !text::decode(seen.stored).contains(QChar(0xFFFD)))
    seen.peer = testsupport::peerRecords(items).at(0).at(2);
  return seen;
}

TEST(DotAndDash, ABoxStoresThemAsGb2312sCodes) {
  for (const Typing& c : kTypings) {
    SCOPED_TRACE(nameOf(c));
    const QString typed = QString::fromUtf8(c.text);
    const Seen seen = supplementaryItem(text::gbLiteral("李四"), [&](QLineEdit* box) {
      box->selectAll();
      testsupport::typeOrCommit(box, typed, c.composed);
    });
    EXPECT_EQ(seen.typed, typed);
    EXPECT_TRUE(seen.shown.isEmpty()) << seen.shown.join(" | ").toStdString();
    EXPECT_EQ(seen.beeps, 0);
    EXPECT_EQ(seen.stored, c.bytes);
    EXPECT_EQ(seen.peer, c.text);
  }
}

TEST(DotAndDash, APasswordIsSentAsGb2312sCodes) {
  for (const Typing& c : kTypings) {
    SCOPED_TRACE(nameOf(c));
    packagestest::Shared shared;
    Totals t;
    testsupport::FakeAppServer server;
    ASSERT_TRUE(os::setInstPath(t.inst.root));
    zemb::TRemotePackForm form;
    ASSERT_EQ(form.Init(), 1);
    form.AppSrvClient1->SetPort(QString::number(server.port()));
    form.IPAddrEdit->setText(server.host());
    form.MailEdit->setText(QStringLiteral("BOX01"));
    form.PassEdit->clear();
    form.PassEdit->setFocus();
    testsupport::typeOrCommit(form.PassEdit, QString::fromUtf8(c.text), c.composed);
    t.seam.events.clear();
    form.LinkButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }));
    EXPECT_EQ(server.requests().at(0).toStdString(),
              "DATAPACKAGE \x7F\x12\x14GETINFO\x12" "BOX01\x12" + c.bytes + "\x12\x14\x14\r\n");
    EXPECT_TRUE(t.seam.shownTexts().isEmpty()) << t.seam.lastText().toStdString();
  }
}

// The text item holds "ab" and the first byte E7 of a character, shown
// "ab\uFFFD". A key after the mark would make E7 and its byte a character
// (E7 43 reads back as 鏑): the key is refused as it is typed, named once,
// and nothing is written. Typed before the mark, the byte stays last and the
// text reads back as the box showed it.
TEST(DotAndDash, AStoredHalfCharacterIsNeverJoinedToWhatIsTyped) {
  const QString mark(QChar(0xFFFD));
  for (const auto& c : testsupport::halfCharacterCases()) {
    SCOPED_TRACE(c.name);
    const Seen seen = supplementaryItem("ab\xE7", [&](QLineEdit* box) {
      EXPECT_EQ(box->text(), "ab" + mark);
      box->end(false);
      if (!c.atEnd) box->cursorBackward(false);
      testsupport::typeOrCommit(box, QString::fromUtf8(c.typed), c.composed);
    });
    if (c.atEnd) {
      EXPECT_EQ(seen.typed, "ab" + mark);
      EXPECT_EQ(seen.shown, QStringList{QString::fromUtf8("字符“\xEF\xBF\xBD”不能保存，请改用其他字符!")});
      EXPECT_EQ(seen.beeps, 1);
      EXPECT_TRUE(seen.after == seen.before) << "the file changed";
    } else {
      EXPECT_EQ(seen.typed, "abC" + mark);
      EXPECT_TRUE(seen.shown.isEmpty()) << seen.shown.join(" | ").toStdString();
      EXPECT_EQ(seen.stored, "abC\xE7");
      EXPECT_EQ(text::decode(seen.stored), seen.typed);
    }
  }
}

}  // namespace
