#include "data/dialogs/period_choice.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` on the modal form once it is shown.
void whenModal(std::function<void(TQiForm*)> act) {
  QTimer::singleShot(0, [act] {
    auto* form = qobject_cast<TQiForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    act(form);
  });
}

TEST(PeriodChoice, EachLetterOffersItsNamesInTwoColumnsWithFirstSelected) {
  struct Case {
    char letter;
    std::vector<QString> names;
    int rows;  // items per column
  };
  const std::vector<Case> cases = {
      {'B', {"上半年", "下半年"}, 1},
      {'C', {"一季度", "二季度", "三季度", "四季度"}, 2},
      {'D', {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"}, 6},
      {'X', {"全年"}, 1},
      {'A', {"全年"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    TQiForm form(nullptr, c.letter);
    ASSERT_EQ(form.prepare(), 1);
    ASSERT_EQ(form.items.size(), c.names.size());
    auto* grid = static_cast<QGridLayout*>(form.QIRadio->layout());
    for (std::size_t k = 0; k < c.names.size(); ++k) {
      EXPECT_EQ(form.items[k]->text(), c.names[k]);
      int r, col, rs, cs;
      grid->getItemPosition(grid->indexOf(form.items[k]), &r, &col, &rs, &cs);
      EXPECT_EQ(r, static_cast<int>(k) % c.rows);
      EXPECT_EQ(col, static_cast<int>(k) / c.rows);
    }
    EXPECT_TRUE(form.items[0]->isChecked());
    EXPECT_EQ(form.selectedIndex(), 0);
  }
}

// A period list (the unit-copy dialog, a totals window's period line) gives
// the months for every letter but A, B and C, where the dialog gives one
// annual entry.
TEST(PeriodChoice, PeriodListsGiveTheMonthsForEveryOtherLetter) {
  for (char letter : {'D', 'X', '9', ' '}) {
    SCOPED_TRACE(letter);
    ASSERT_EQ(listedPeriodNamesFor(letter).size(), 12u);
    EXPECT_STREQ(listedPeriodNamesFor(letter)[10], "十一月");
  }
  for (char letter : {'A', 'B', 'C'}) EXPECT_EQ(&listedPeriodNamesFor(letter), &periodNamesFor(letter));
}

TEST(PeriodChoice, AnnualAsksNothing) {
  bool shown = false;
  QTimer::singleShot(0, [&] {
    if (QApplication::activeModalWidget()) {
      shown = true;
      QApplication::activeModalWidget()->close();
    }
  });
  EXPECT_EQ(choosePeriod('A'), 1);
  QApplication::processEvents();
  EXPECT_FALSE(shown);
}

TEST(PeriodChoice, ResultIsTheChosenEntryHoweverTheFormCloses) {
  whenModal([](TQiForm* f) {
    f->items[2]->click();
    f->LMDButton1->click();
  });
  EXPECT_EQ(choosePeriod('C'), 3);

  whenModal([](TQiForm* f) {
    f->items[11]->click();
    f->reject();  // closed by the window's own close: the selection still counts
  });
  EXPECT_EQ(choosePeriod('D'), 12);

  whenModal([](TQiForm* f) { f->LMDButton1->click(); });
  EXPECT_EQ(choosePeriod('Q'), 1);
}

}  // namespace
