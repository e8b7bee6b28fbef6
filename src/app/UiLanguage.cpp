#include "app/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <array>

namespace {

constexpr std::array<UiLanguage::Entry, UiLanguage::kChoiceCount> kChoices = {{
    {"auto", QT_TRANSLATE_NOOP("PlaybackOptions", "自動")},
    {UiLanguage::kTraditional, "繁體中文"},
    {UiLanguage::kSimplified, "简体中文"},
    {UiLanguage::kEnglish, "English"},
}};

}  // namespace

std::span<const UiLanguage::Entry> UiLanguage::Choices() { return kChoices; }

QString UiLanguage::Choice(const QString& stored) {
  const QString s = stored.trimmed();
  for (const Entry& e : kChoices)
    if (s == QLatin1String(e.code)) return s;
  return QString::fromLatin1(kChoices[0].code);
}

QString UiLanguage::FromLocale(const QString& name) {
  // language[_territory][.codeset][@modifier], or a BCP 47 tag with "-".
  QString n = name.trimmed();
  n.truncate(n.indexOf(u'@') < 0 ? n.size() : n.indexOf(u'@'));
  n.truncate(n.indexOf(u'.') < 0 ? n.size() : n.indexOf(u'.'));
  n.replace(u'-', u'_');
  if (n.isEmpty() || n == QLatin1String("C") || n == QLatin1String("POSIX")) return QString();
  const QStringList parts = n.split(u'_');
  if (parts[0].compare(QLatin1String("zh"), Qt::CaseInsensitive) != 0) return QString::fromLatin1(kEnglish);
  for (const QString& p : parts.mid(1)) {
    const QString u = p.toUpper();
    if (u == QLatin1String("TW") || u == QLatin1String("HK") || u == QLatin1String("MO") ||
        u == QLatin1String("HANT"))
      return QString::fromLatin1(kTraditional);
  }
  return QString::fromLatin1(kSimplified);
}

QString UiLanguage::FromSession(const QProcessEnvironment& env) {
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    QString value = env.value(QString::fromLatin1(var));
    if (value.isEmpty()) continue;
    // LANGUAGE is a list of preferences; the first is the one asked for.
    value = value.section(u':', 0, 0, QString::SectionSkipEmpty);
    return FromLocale(value);
  }
  return QString::fromLatin1(kAsWritten);
}

QString UiLanguage::Resolve(const QString& stored, const QProcessEnvironment& env) {
  const QString choice = Choice(stored);
  return choice == QLatin1String(kChoices[0].code) ? FromSession(env) : choice;
}

bool UiLanguage::Install(const QString& language, const QString& folder) {
  m_language = QString::fromLatin1(kAsWritten);
  QCoreApplication::removeTranslator(&m_own);
  QCoreApplication::removeTranslator(&m_toolkit);
  // The toolkit's texts are missing when Qt's translations are not installed: its buttons then
  // stay in English, which is all that is lost. Texts as written are Traditional Chinese ones.
  QString toolkit;
  if (language.isEmpty())
    toolkit = QStringLiteral("qtbase_zh_TW");
  else if (language != QLatin1String(kEnglish))
    toolkit = QStringLiteral("qtbase_") + language;
  if (!toolkit.isEmpty() && m_toolkit.load(toolkit, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&m_toolkit);
  if (language.isEmpty()) return true;
  if (!m_own.load(QStringLiteral("sonvale_") + language, folder) ||
      !QCoreApplication::installTranslator(&m_own))
    return false;
  m_language = language;
  return true;
}
