#include "storage/EncodingChoices.h"

#include <QStringList>
#include <algorithm>

#include "platform/AtomicFile.h"
#include "platform/LegacyEncoding.h"
#include "platform/RegularFile.h"

EncodingChoices::EncodingChoices(QString path) : m_path(std::move(path)) {
  m_choices = Parse(RegularFile::ReadAll(m_path, RegularFile::kTextLimit));
}

bool EncodingChoices::SetChoice(const QString& file, const QString& encoding) {
  const auto known = LegacyEncodings::FromName(encoding);
  if (known)
    m_choices.insert(file, LegacyEncodings::Name(*known));
  else
    m_choices.remove(file);
  if (m_path.isEmpty()) return false;
  return AtomicFile(m_path).Write(Serialize(m_choices));
}

QHash<QString, QString> EncodingChoices::Parse(const QByteArray& bytes) {
  QHash<QString, QString> out;
  for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
    const qsizetype tab = line.indexOf(u'\t');
    if (tab <= 0 || tab + 1 >= line.size()) continue;
    const auto encoding = LegacyEncodings::FromName(QStringView(line).left(tab));
    if (encoding) out.insert(line.mid(tab + 1), LegacyEncodings::Name(*encoding));
  }
  return out;
}

QByteArray EncodingChoices::Serialize(const QHash<QString, QString>& choices) {
  QStringList files = choices.keys();
  std::sort(files.begin(), files.end());
  QByteArray out;
  for (const QString& file : files) {
    // A line break in a name would split its line; such a name cannot be kept in this form.
    if (file.contains(u'\n') || file.contains(u'\r')) continue;
    out += choices.value(file).toUtf8() + '\t' + file.toUtf8() + '\n';
  }
  return out;
}
