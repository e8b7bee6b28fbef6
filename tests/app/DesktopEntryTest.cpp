#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>

#include "audio/ModBass.h"

namespace {

QStringList DesktopMimeTypes() {
  QFile f(QStringLiteral(SV_SHARE_DIR "/sonvale.desktop"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(f.readAll());
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption).match(text);
  return m.hasMatch() ? m.captured(1).split(u';', Qt::SkipEmptyParts) : QStringList();
}

}  // namespace

// A file manager offers the player for a file only when the entry names the file's type.
TEST(DesktopEntry, NamesATypeForEveryExtensionThePlayerOpens) {
  const QStringList listed = DesktopMimeTypes();
  ASSERT_FALSE(listed.isEmpty());
  QMimeDatabase db;
  for (const QString& type : listed) {
    const QMimeType t = db.mimeTypeForName(type);
    EXPECT_TRUE(t.isValid() && t.name() == type) << "not a canonical type: " << qPrintable(type);
  }

  ModBass::LoadPlugins(QStringLiteral(SV_PLUGIN_DIR));
  QStringList extensions = ModBass::SupportedExtPattern.split(u'|');
  ASSERT_GT(extensions.size(), 10) << "the shipped plug-ins did not load";
  extensions << "m3u"
             << "m3u8"
             << "pls"
             << "cue";
  for (const QString& ext : extensions) {
    bool named = false;
    for (const QMimeType& t : db.mimeTypesForFileName("song." + ext))
      named = named || listed.contains(t.name());
    EXPECT_TRUE(named) << "no listed type for *." << qPrintable(ext);
  }
}
