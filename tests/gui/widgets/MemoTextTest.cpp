#include "gui/widgets/MemoText.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <gtest/gtest.h>

// A memo hands back exactly what it was given as long as the user changes nothing, whatever line
// ends the stored text had; once changed, its lines come back joined with CR LF.
TEST(MemoText, UnchangedTextComesBackExactly)
{
    const QString cases[] = {QString(), QStringLiteral("eine Zeile"), QStringLiteral("A\r\nB"),
                             QStringLiteral("A\nB"), QStringLiteral("A\rB"), QStringLiteral("A\r\n\r\nB\r\n")};
    QPlainTextEdit memo;
    for (const QString& text : cases) {
        setMemoText(&memo, text);
        EXPECT_EQ(memoText(&memo), text) << text.toStdString();
    }
}

TEST(MemoText, ShowsLinesAndGivesChangedTextWithCrLf)
{
    QPlainTextEdit memo;
    setMemoText(&memo, QStringLiteral("A\r\nB"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("A\nB"));
    EXPECT_EQ(memo.blockCount(), 2);

    memo.moveCursor(QTextCursor::End);
    memo.textCursor().insertBlock();
    memo.textCursor().insertText(QStringLiteral("C"));
    EXPECT_EQ(memoText(&memo), QStringLiteral("A\r\nB\r\nC"));

    // A stored text with LF only, once edited, is written back with CR LF throughout.
    setMemoText(&memo, QStringLiteral("X\nY"));
    memo.moveCursor(QTextCursor::End);
    memo.textCursor().insertText(QStringLiteral("Z"));
    EXPECT_EQ(memoText(&memo), QStringLiteral("X\r\nYZ"));
}

TEST(MemoText, JoinLinesCrLf)
{
    EXPECT_EQ(joinLinesCrLf(QStringLiteral("a\nb\r\nc\rd")), QStringLiteral("a\r\nb\r\nc\r\nd"));
    EXPECT_EQ(joinLinesCrLf(QString()), QString());
}
