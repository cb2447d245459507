#include "platform/ui/star_mask.h"

#include <QLineEdit>
#include <gtest/gtest.h>

// Whatever the platform's mask character, a masked edit shows one "*" per
// character and keeps the text typed.
TEST(StarMask, EveryCharacterShowsAsAStar) {
  for (int i = 0; i < 2; ++i) {  // the second edit shares the first one's style
    QLineEdit edit;
    ui::maskWithStars(edit);
    edit.setText(QStringLiteral("pw口令"));
    EXPECT_EQ(edit.displayText(), QStringLiteral("****"));
    EXPECT_EQ(edit.text(), QStringLiteral("pw口令"));
  }
}
