#pragma once
// The edits a cell or a box showing a stored text (one written on a GBK code
// page, holding characters GB2312 lacks) is put through, and the ways it is
// then left: the table the stored-text tests cross.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <vector>

namespace testsupport {

enum class StoredEdit { Unchanged, TypedAndRemoved, Added, LackingCharTyped };

struct StoredEditCase {
  const char* name;
  StoredEdit edit;
};

// Added types "c" at the end; LackingCharTyped types 镕, which GB2312 lacks.
inline const std::vector<StoredEditCase>& storedEdits() {
  static const std::vector<StoredEditCase> edits = {{"unchanged", StoredEdit::Unchanged},
                                                    {"x typed and removed", StoredEdit::TypedAndRemoved},
                                                    {"c added", StoredEdit::Added},
                                                    {"镕 typed", StoredEdit::LackingCharTyped}};
  return edits;
}

// Types the edit at the end of the editor's text.
inline void applyStoredEdit(QLineEdit* editor, StoredEdit edit) {
  QTest::keyClick(editor, Qt::Key_End);
  switch (edit) {
    case StoredEdit::Unchanged: break;
    case StoredEdit::TypedAndRemoved:
      QTest::keyClicks(editor, QStringLiteral("x"));
      QTest::keyClick(editor, Qt::Key_Backspace);
      break;
    case StoredEdit::Added: QTest::keyClicks(editor, QStringLiteral("c")); break;
    case StoredEdit::LackingCharTyped: {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("镕"));
      QApplication::sendEvent(editor, &key);
      break;
    }
  }
}

// A stored text that ends in half a character ("ab" and the lone first byte
// E7, shown as "ab" and the mark U+FFFD): what is typed after the mark (by
// keys or composed) or before it.
struct HalfCharacterCase {
  const char* name;
  bool atEnd;  // typed after the mark, else before it
  bool composed;
  const char* typed;
};

inline const std::vector<HalfCharacterCase>& halfCharacterCases() {
  static const std::vector<HalfCharacterCase> cases = {{"C typed after it", true, false, "C"},
                                                       {"中 composed after it", true, true, "中"},
                                                       {"C typed before it", false, false, "C"}};
  return cases;
}

enum class CellWay { Down, Tab, ClickOtherCell, Close };

struct CellWayCase {
  const char* name;
  CellWay way;
};

inline const std::vector<CellWayCase>& cellWays() {
  static const std::vector<CellWayCase> ways = {{"Down", CellWay::Down},
                                                {"Tab", CellWay::Tab},
                                                {"a click on another cell", CellWay::ClickOtherCell},
                                                {"the close", CellWay::Close}};
  return ways;
}

}  // namespace testsupport
