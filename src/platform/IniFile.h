#pragma once
// A profile file (Windows INI format) held as its lines, so that a write changes one value and
// keeps every other line as it was.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/AtomicFile.h"

class IniFile {
 public:
  static constexpr int kMaxValueLength = 256;

  // Reads what it can of damaged text: NUL bytes, a missing "]", no final line end, CR LF or LF.
  // UTF-16 with its mark (either byte order), UTF-8, or the legacy code page.
  static IniFile Parse(const QByteArray& bytes);
  static IniFile Load(const QString& path);  // empty when the file is missing

  // Case-insensitive lookup; the first of repeated keys wins. Null when missing.
  QString Value(const QString& section, const QString& key) const;
  // Every key of a section (of all its parts, when it appears more than once) in file order, as
  // lower-case key and value; repeated keys appear once, with the value Value() gives.
  QList<QPair<QString, QString>> Entries(const QString& section) const;
  void SetValue(const QString& section, const QString& key, const QString& value);
  QByteArray Serialize() const;  // UTF-8, CR LF line ends
  // Replaces the file as a whole and atomically; false (the old file untouched) when any step of
  // the write failed.
  bool Save(const QString& path, AtomicFile::Io* io = nullptr) const;

 private:
  struct Line {
    QString text;
    QString section;  // lower-case name of the section this line opens, or null
    QString key;      // lower-case key of a key line, or null
    QString value;
  };
  void Index();
  QList<Line> m_lines;
  // lower-case section -> lower-case key -> line index
  QHash<QString, QHash<QString, int>> m_index;
  QHash<QString, int> m_sectionLastLine;
};
