#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "model/CompactText.h"

namespace {

// Texts across every form a record's text can take: inline (up to seven UTF-8 bytes), a block,
// two-, three- and four-byte characters, a NUL inside, and lone surrogates (kept as UTF-16).
std::vector<QString> Texts() {
  return {
      QString(),
      QStringLiteral("a"),
      QStringLiteral("1234567"),
      QStringLiteral("12345678"),
      QStringLiteral("A fairly long ASCII title that is longer than sixteen characters"),
      QString::fromUtf16(u"Café"),
      QString::fromUtf16(u"周杰倫"),
      QString::fromUtf16(u"周杰倫的歌 and words after them"),
      QString::fromUtf16(u"\U0001F3B5 note"),
      QString::fromUtf16(u"\uE000 private"),
      QString::fromUtf16(u"\uFFFF"),
      QString(QStringLiteral("nul")) + QChar(0) + QStringLiteral("inside"),
      QString(QChar(0xD800)) + QStringLiteral("lone high"),
      QStringLiteral("lone low") + QChar(0xDC00),
      QStringLiteral("/home/user/Music/Artist/2001 - Album/01 - Title.mp3"),
  };
}

int Sign(int v) { return (v > 0) - (v < 0); }

QByteArray Utf16Le(const QString& s) {
  QByteArray out;
  for (const QChar c : s) out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return out;
}

TEST(CompactText, EveryTextComesBackAsItWasGiven) {
  for (const QString& s : Texts()) {
    const CompactText t(s);
    EXPECT_EQ(t.toString(), s);
    EXPECT_EQ(t.size(), s.size());
    EXPECT_EQ(t.isEmpty(), s.isEmpty());
    EXPECT_TRUE(t == s);
    EXPECT_EQ(t.toUtf8(), s.toUtf8());
    EXPECT_EQ(t.MatchAt(QStringLiteral("x") + s, 1), s.size());
    // The database's form, and a cut one: never more than asked for.
    QByteArray utf16le(2 * s.size() + 2, 'z');
    EXPECT_EQ(t.WriteUtf16Le(utf16le.data(), s.size() + 1), s.size());
    EXPECT_EQ(utf16le, Utf16Le(s) + "zz");
    EXPECT_GE(t.SizeAtMost(), s.size());  // the saver's room
    if (s.size() > 1) {
      QByteArray cut(2 * s.size(), 'z');
      EXPECT_EQ(t.WriteUtf16Le(cut.data(), s.size() - 1), s.size() - 1);
      EXPECT_EQ(cut.right(2), QByteArray("zz"));
    }
  }
}

TEST(CompactText, OrderAndEqualityAreThoseOfQString) {
  const std::vector<QString> texts = Texts();
  for (const QString& a : texts)
    for (const QString& b : texts) {
      const CompactText x(a), y(b);
      EXPECT_EQ(Sign(CompactText::Compare(x, y)), Sign(a.compare(b)))
          << a.toStdString() << " | " << b.toStdString();
      EXPECT_EQ(x == y, a == b);
      EXPECT_EQ(x < y, a < b);
    }
  const CompactText a(texts[4]);
  CompactText copy = a;
  EXPECT_TRUE(copy.SameHandle(a));
  copy.append(QStringLiteral("!"));
  EXPECT_FALSE(copy.SameHandle(a));
  EXPECT_EQ(a.toString(), texts[4]);
  EXPECT_EQ(copy.toString(), texts[4] + u'!');
}

TEST(CompactText, PathsAndRepeatedTextsStayExact) {
  struct Case {
    const char16_t *path, *like;
  } cases[] = {
      {u"/music/a/01.mp3", u"/music/a/02.mp3"},       // same folder
      {u"/music/b/01.mp3", u"/music/a/01.mp3"},       // another folder
      {u"/music/a/01.mp3", u"/music/ab/01.mp3"},      // a folder that only starts alike
      {u"/music/周/歌.flac", u"/music/周/歌2.flac"},  // non-ASCII folder and name
      {u"/x", u"/y"},                                 // at the root
      {u"nofolder.mp3", u"nofolder.mp3"},             // no folder at all
      {u"/music/a/", u"/music/a/01.mp3"},             // nothing after the folder
      {u"/music/a/01.mp3", u""},
  };
  for (const Case& c : cases) {
    const QString path = QString::fromUtf16(c.path), likePath = QString::fromUtf16(c.like);
    const CompactText like = CompactText::PathLike(likePath, CompactText());
    const CompactText t = CompactText::PathLike(path, like);
    EXPECT_EQ(t.toString(), path);
    EXPECT_EQ(t.size(), path.size());
    EXPECT_EQ(t.toUtf8(), path.toUtf8());
    EXPECT_TRUE(t == path);
    EXPECT_EQ(t == like, path == likePath);
    EXPECT_EQ(Sign(CompactText::Compare(t, like)), Sign(path.compare(likePath)));
    QByteArray utf16le(2 * path.size(), 'z');
    EXPECT_EQ(t.WriteUtf16Le(utf16le.data(), path.size()), path.size());
    EXPECT_GE(t.SizeAtMost(), path.size());
    EXPECT_EQ(utf16le, Utf16Le(path));
  }
  const CompactText artist(QStringLiteral("Some Long Artist Name"));
  EXPECT_TRUE(CompactText::Like(QStringLiteral("Some Long Artist Name"), artist).SameHandle(artist));
  EXPECT_EQ(CompactText::Like(QStringLiteral("Some Long Artist Nam"), artist).toString(),
            QStringLiteral("Some Long Artist Nam"));
}

TEST(CompactText, AFoldersHandleOutlivesThePathItCameFrom) {
  // Each folder handed out holds the folder itself: letting them go, or the path, leaves the
  // other readable (a block freed too early is taken again by the texts made next).
  const QString path = QStringLiteral("/music/a long folder name/01 - title.mp3");
  CompactText kept;
  {
    const CompactText t = CompactText::PathLike(path, CompactText());
    for (int i = 0; i < 4; ++i) {
      CompactText folder;
      const char* name = nullptr;
      qsizetype bytes = 0;
      ASSERT_TRUE(t.FolderAndName(folder, name, bytes));
      EXPECT_EQ(folder.toString(), QStringLiteral("/music/a long folder name/"));
      EXPECT_EQ(QByteArray(name, bytes), QByteArray("01 - title.mp3"));
      if (i == 3) kept = folder;
    }
    std::vector<CompactText> others;
    for (int i = 0; i < 8; ++i) others.emplace_back(QStringLiteral("/other folder name %1/").arg(i));
    EXPECT_EQ(t.toString(), path);
  }
  EXPECT_EQ(kept.toString(), QStringLiteral("/music/a long folder name/"));
}

}  // namespace
