#pragma once
// The encodings the user chose for single songs whose tags or lyrics were read in the wrong one
// (the row menu's 以其他編碼重新讀取), kept in a small file of the player's data folder, never in
// the song's own file.

#include <QByteArray>
#include <QHash>
#include <QString>

// The file's name in the data folder.
inline constexpr char kEncodingChoicesFile[] = "Encodings.txt";

class EncodingChoices {
 public:
  // The choices kept in `path`; none when it is missing or unreadable.
  explicit EncodingChoices(QString path);

  // The encoding chosen for `file` (a LegacyEncodings name), empty when there is none.
  QString Choice(const QString& file) const { return m_choices.value(file); }
  // Keeps `encoding` for `file` (an empty one forgets the choice) and writes the whole file again,
  // atomically. False when it could not be written; the choice holds for this run either way.
  bool SetChoice(const QString& file, const QString& encoding);

  // The file's form: one line a choice, the encoding's name, a tab, the song's path, in UTF-8.
  // Lines of unknown encodings and without a tab are skipped.
  static QHash<QString, QString> Parse(const QByteArray& bytes);
  static QByteArray Serialize(const QHash<QString, QString>& choices);

 private:
  QString m_path;
  QHash<QString, QString> m_choices;
};
