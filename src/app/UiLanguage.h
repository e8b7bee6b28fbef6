#pragma once
// The language of the window. The texts are written in Traditional Chinese (the command line's
// help in English); each language comes from a translation file (sonvale_en.qm, sonvale_zh_CN.qm,
// and sonvale_zh_TW.qm for the few texts written in English) loaded at start. The setting
// Language forces one; "auto" follows the session's locale variables, and a session that asks
// for none (C, POSIX) gets every text as written. Made once in main, after the application
// object, and kept for the whole run.

#include <QProcessEnvironment>
#include <QString>
#include <QTranslator>
#include <span>

class UiLanguage {
 public:
  // One choice of the setting: its value in Setting.ini and the name the menu shows.
  struct Entry {
    const char* code;
    const char* name;
  };
  static constexpr int kChoiceCount = 4;
  // "auto" first, then each language.
  static std::span<const Entry> Choices();

  static constexpr const char* kTraditional = "zh_TW";
  static constexpr const char* kSimplified = "zh_CN";
  static constexpr const char* kEnglish = "en";
  // No translation: every text as written.
  static constexpr const char* kAsWritten = "";

  // The stored value as one of Choices()' codes; anything else is "auto".
  static QString Choice(const QString& stored);
  // The language for one locale name ("zh_HK.UTF-8", "zh-Hans", "de_DE@euro"): zh_TW for
  // Traditional regions, zh_CN for Simplified ones and plain zh, en for any other language, and
  // empty for C, POSIX or nothing (no language asked for).
  static QString FromLocale(const QString& name);
  // The session's language: the first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and
  // LANG that is set decides; kAsWritten for a session that asks for none (C, POSIX, unset).
  static QString FromSession(const QProcessEnvironment& env);
  // The language a start uses for the stored setting and the session.
  static QString Resolve(const QString& stored, const QProcessEnvironment& env);

  // Loads the translation of `language` from `folder` and the toolkit's own (dialog buttons) from
  // Qt's, and installs them in the application, in place of any installed before. kAsWritten
  // loads none of ours. False when our file cannot be loaded: the texts then stay as written.
  bool Install(const QString& language, const QString& folder);
  QString language() const { return m_language; }

 private:
  QTranslator m_own;
  QTranslator m_toolkit;
  QString m_language;
};
