#include "platform/IniFile.h"

#include <QStringDecoder>

#include "platform/LegacyText.h"
#include "platform/RegularFile.h"

namespace {

QString SectionName(const QString& trimmed) {
  // "[name]" — a missing "]" takes the rest of the line as the name.
  int close = trimmed.indexOf(u']');
  return (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
}

// A file that starts with a UTF-16 mark is read as UTF-16 of that byte order, as the platform's
// profile functions do; NUL characters are read as spaces in every encoding.
QString DecodeProfileText(const QByteArray& raw) {
  const bool le = raw.startsWith("\xFF\xFE"), be = raw.startsWith("\xFE\xFF");
  if (le || be) {
    QStringDecoder decode(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    QString text = decode(QByteArrayView(raw).sliced(2));
    text.replace(QChar(u'\0'), QChar(u' '));
    return text;
  }
  QByteArray bytes = raw;
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  bytes.replace('\0', ' ');
  return LegacyText::Decode(bytes);
}

}  // namespace

IniFile IniFile::Parse(const QByteArray& raw) {
  const QString text = DecodeProfileText(raw);

  IniFile ini;
  QString section;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    QString lineText = text.mid(start, end - start);
    if (lineText.endsWith(u'\r')) lineText.chop(1);
    start = end + 1;

    Line line;
    line.text = lineText;
    QString trimmed = lineText.trimmed();
    if (trimmed.startsWith(u'[')) {
      section = SectionName(trimmed).toLower();
      line.section = section;
    } else if (!trimmed.startsWith(u';')) {
      int eq = trimmed.indexOf(u'=');
      if (eq > 0) {
        line.key = trimmed.left(eq).trimmed().toLower();
        line.value = trimmed.mid(eq + 1).trimmed();
        if (line.value.size() >= 2 && line.value.startsWith(u'"') && line.value.endsWith(u'"'))
          line.value = line.value.mid(1, line.value.size() - 2);
        line.section = section;  // the section a key line belongs to
      }
    }
    ini.m_lines.append(line);
  }
  ini.Index();
  return ini;
}

void IniFile::Index() {
  m_index.clear();
  m_sectionLastLine.clear();
  for (int i = 0; i < m_lines.size(); ++i) {
    const Line& l = m_lines[i];
    if (l.section.isNull()) continue;
    if (l.key.isNull()) {
      m_index[l.section];  // a section with no keys yet still exists
      if (!m_sectionLastLine.contains(l.section)) m_sectionLastLine[l.section] = i;
      continue;
    }
    auto& keys = m_index[l.section];
    if (!keys.contains(l.key)) keys.insert(l.key, i);
    m_sectionLastLine[l.section] = i;
  }
}

IniFile IniFile::Load(const QString& path) {
  // Also a playlist's reader (PLS): a FIFO or an endless device there must not hang the caller.
  return Parse(RegularFile::ReadAll(path, RegularFile::kTextLimit));
}

QString IniFile::Value(const QString& section, const QString& key) const {
  auto s = m_index.constFind(section.trimmed().toLower());
  if (s == m_index.constEnd()) return QString();
  auto k = s->constFind(key.trimmed().toLower());
  if (k == s->constEnd()) return QString();
  QString v = m_lines[*k].value;
  if (v.isNull()) v = QLatin1String("");
  return v.left(kMaxValueLength);
}

QList<QPair<QString, QString>> IniFile::Entries(const QString& section) const {
  QList<QPair<QString, QString>> out;
  const QString s = section.trimmed().toLower();
  auto keys = m_index.constFind(s);
  if (keys == m_index.constEnd()) return out;
  for (int i = 0; i < m_lines.size(); ++i) {
    const Line& l = m_lines[i];
    if (l.key.isNull() || l.section != s || keys->value(l.key, -1) != i) continue;
    out.append({l.key, l.value.isNull() ? QLatin1String("") : l.value.left(kMaxValueLength)});
  }
  return out;
}

void IniFile::SetValue(const QString& section, const QString& key, const QString& rawValue) {
  // A line break would end the value early and turn the rest into lines of their own, even a
  // section header or another key: keep what a reader would see, the text before it.
  QString value = rawValue;
  for (qsizetype i = 0; i < value.size(); ++i)
    if (value[i] == u'\r' || value[i] == u'\n') {
      value.truncate(i);
      break;
    }
  QString s = section.trimmed().toLower();
  QString k = key.trimmed().toLower();
  Line line;
  line.text = key.trimmed() + u'=' + value;
  line.section = s;
  line.key = k;
  line.value = value;

  auto sec = m_index.find(s);
  if (sec != m_index.end()) {
    auto existing = sec->find(k);
    if (existing != sec->end()) {
      m_lines[*existing] = line;
      return;
    }
    m_lines.insert(m_sectionLastLine.value(s) + 1, line);
  } else {
    if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty()) m_lines.append(Line{});
    Line header;
    header.text = u'[' + section.trimmed() + u']';
    header.section = s;
    m_lines.append(header);
    m_lines.append(line);
  }
  Index();
}

QByteArray IniFile::Serialize() const {
  QByteArray out;
  for (const Line& l : m_lines) {
    out += l.text.toUtf8();
    out += "\r\n";
  }
  return out;
}

bool IniFile::Save(const QString& path, AtomicFile::Io* io) const {
  return AtomicFile(path, io).Write(Serialize());
}
