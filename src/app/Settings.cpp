#include "app/Settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "platform/ModSetting.h"
#include "platform/RegularFile.h"

namespace {

// A line break would end the value in the file: the text before it is what is written.
QString FirstLine(const QString& value) {
  QString text = value;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == u'\r' || text[i] == u'\n') {
      text.truncate(i);
      break;
    }
  return text;
}

// Whole numbers are written as plain decimal digits, as the profile functions wrote them.
QString NumberText(double d) {
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
  return QString::number(d, 'g', 15);
}

QString CodePageOf(const QString& stored) {
  const QString cp = stored.trimmed();
  if (cp.isEmpty()) return QString::fromLatin1(LegacyText::kCodePageAuto);
  return cp.front().isDigit() ? QStringLiteral("CP") + cp : cp;
}

int ClampWhole(const Settings::Key& k, int v) { return int(std::clamp(double(v), k.low, k.high)); }

// What the file holds, and whether it could be read at all (a missing file can).
IniFile ReadIni(const QString& path, bool* readable) {
  bool ok = false;
  const QByteArray bytes = RegularFile::ReadAll(path, RegularFile::kTextLimit, &ok);
  *readable = ok || !QFileInfo::exists(path);
  return ok ? IniFile::Parse(bytes) : IniFile();
}

}  // namespace

Settings::Settings(QObject* parent) : QObject(parent) { Apply(IniFile()); }

void Settings::Apply(const IniFile& ini) {
  for (const Key& k : Table()) {
    const QString v = ini.Value(QLatin1String(k.section), QLatin1String(k.name));
    if (k.whole)
      this->*k.whole = v.isNull() ? int(k.fallback) : ClampWhole(k, ModSetting::LeadingInt(v));
    else if (k.real)
      this->*k.real = v.isNull() ? k.fallback : std::clamp(ModSetting::LeadingNumber(v), k.low, k.high);
    else if (v.isNull())
      this->*k.text = QString::fromLatin1(k.fallbackText);
    else
      this->*k.text = v;
  }
  CodePage = CodePageOf(CodePage);
}

void Settings::Load(const QString& path) {
  m_path = path;
  m_keptDamaged.clear();
  bool readable = true;
  IniFile ini = ReadIni(path, &readable);
  if (!readable) m_keptDamaged = KeepDamaged();
  Apply(ini);
}

QString Settings::folder() const { return QFileInfo(m_path).absolutePath(); }

QString Settings::KeepDamaged() {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString kept = m_path + QStringLiteral(".damaged-") + stamp;
  for (int n = 2; QFileInfo::exists(kept); ++n)
    kept = m_path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
  return QFile::rename(m_path, kept) ? kept : QString();
}

const Settings::Key* Settings::Find(int Settings::*member) const {
  for (const Key& k : Table())
    if (k.whole == member) return &k;
  return nullptr;
}

const Settings::Key* Settings::Find(double Settings::*member) const {
  for (const Key& k : Table())
    if (k.real == member) return &k;
  return nullptr;
}

const Settings::Key* Settings::Find(QString Settings::*member) const {
  for (const Key& k : Table())
    if (k.text == member) return &k;
  return nullptr;
}

bool Settings::Set(int Settings::*member, int value) {
  const Key* k = Find(member);
  if (!k) return false;
  const int v = ClampWhole(*k, value);
  const bool changed = this->*member != v;
  this->*member = v;
  const bool ok = IniWrite(*k, QString::number(v));
  if (changed) emit Changed(QLatin1String(k->name));
  return ok;
}

bool Settings::Set(double Settings::*member, double value) {
  const Key* k = Find(member);
  if (!k || std::isnan(value)) return false;
  const double v = std::clamp(value, k->low, k->high);
  const bool changed = this->*member != v;
  this->*member = v;
  const bool ok = IniWrite(*k, NumberText(v));
  if (changed) emit Changed(QLatin1String(k->name));
  return ok;
}

bool Settings::Set(QString Settings::*member, const QString& value) {
  const Key* k = Find(member);
  if (!k) return false;
  const QString text = FirstLine(value);
  // What is held is what a reader of the file gets back.
  const QString held = text.left(IniFile::kMaxValueLength);
  const bool changed = this->*member != held;
  this->*member = held;
  const bool ok = IniWrite(*k, text);
  if (changed) emit Changed(QLatin1String(k->name));
  return ok;
}

bool Settings::Toggle(int Settings::*member) { return Set(member, this->*member == 1 ? 0 : 1); }

bool Settings::SetSectionValue(const QString& Section, const QString& Key, const QString& text) {
  if (Section.isEmpty() || Key.isEmpty()) return false;
  return IniWrite(Section, Key, FirstLine(text));
}

bool Settings::IniWrite(const Key& key, const QString& text) {
  return IniWrite(QLatin1String(key.section), QLatin1String(key.name), text);
}

bool Settings::IniWrite(const QString& section, const QString& name, const QString& text) {
  if (m_path.isEmpty()) return false;
  // The file is read again at each write: every line another key (or another program) put there
  // since is kept.
  bool readable = true;
  IniFile ini = ReadIni(m_path, &readable);
  if (!readable) {
    m_keptDamaged = KeepDamaged();
    if (m_keptDamaged.isEmpty()) return false;  // never write over what could not be kept
  }
  ini.SetValue(section, name, text);
  return ini.Save(m_path);
}

QString Settings::IniRead(const QString& Section, const QString& Key, const QString& Default) const {
  bool readable = true;
  const QString v = ReadIni(m_path, &readable).Value(Section, Key);
  return v.isNull() ? Default.left(IniFile::kMaxValueLength) : v;
}
