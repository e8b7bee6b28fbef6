#include "platform/ModSetting.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <algorithm>
#include <cmath>

#include "platform/IniFile.h"

namespace ModSetting {

QString ProgramFolder;
QString IniPath;
int SavedVolume = 0;
int LoopIndex = 0;
int MSN = 0;
int Vis = 0;
int KaraOK = 0;
int LrcTraditional = 0;
int ShowTranslation = 1;
int KeepTagCase = 1;
int IndexEQ = 0;
QString FolderPath;
int ReplayGain = 0;
double ReplayGainPreamp = 0.0;
QString OutputDevice;
int Resume = 0;
QString CodePage = QStringLiteral("CP950");

namespace {

// PLS import reads many keys of one file in a row: keep the last file parsed, and drop it when
// the file changes on disk or is written through IniWrite.
struct CachedIni {
  QString path;
  QDateTime modified;
  qint64 size = -1;
  IniFile ini;
};

CachedIni& Cache() {
  static CachedIni cache;
  return cache;
}

const IniFile& LoadCached(const QString& path) {
  CachedIni& c = Cache();
  QFileInfo info(path);
  QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
  qint64 size = info.exists() ? info.size() : -1;
  if (c.path != path || c.modified != modified || c.size != size) {
    c.ini = IniFile::Load(path);
    c.path = path;
    c.modified = modified;
    c.size = size;
  }
  return c.ini;
}

QString ValueText(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
      double d = value.toDouble();
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
      return QString::number(d, 'g', 15);
    }
    default:
      return value.toString();
  }
}

}  // namespace

QString IniRead(const QString& Section, const QString& Key, const QString& Default, const QString& FileName) {
  const QString path = FileName.isEmpty() ? IniPath : FileName;
  QString v = LoadCached(path).Value(Section, Key);
  if (v.isNull()) return Default.left(IniFile::kMaxValueLength);
  return v;
}

bool IniWrite(const QString& Section, const QString& Key, const QVariant& Value, const QString& FileName) {
  const QString path = FileName.isEmpty() ? IniPath : FileName;
  if (path.isEmpty()) return false;
  // A file that is there but cannot be read would be replaced by this one key alone.
  QFileInfo info(path);
  if (info.exists() && !info.isReadable()) return false;
  IniFile ini = LoadCached(path);
  QString text = ValueText(Value);
  ini.SetValue(Section, Key, text);
  bool ok = ini.Save(path);
  Cache().path.clear();
  return ok;
}

double LeadingNumber(const QString& text) {
  qsizetype i = 0, n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  qsizetype start = i;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
  qsizetype digits = 0;
  while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i, ++digits;
  if (i < n && text[i] == u'.') {
    ++i;
    while (i < n && text[i].unicode() < 128 && text[i].isDigit()) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  // An exponent counts only when digits follow it.
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    qsizetype j = i + 1;
    if (j < n && (text[j] == u'+' || text[j] == u'-')) ++j;
    qsizetype expStart = j;
    while (j < n && text[j].unicode() < 128 && text[j].isDigit()) ++j;
    if (j > expStart) i = j;
  }
  bool ok = false;
  double v = text.mid(start, i - start).toDouble(&ok);
  return ok ? v : 0.0;
}

int LeadingInt(const QString& text) {
  double v = std::nearbyint(LeadingNumber(text));  // the default rounding mode: halves to even
  if (v < -2147483648.0) return INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return int(v);
}

void LoadSettings() {
  auto readInt = [](const char* key) { return LeadingInt(IniRead("Setting", key, QString())); };
  SavedVolume = readInt("SavedVolume");
  LoopIndex = readInt("LoopIndex");
  MSN = readInt("MSN");
  Vis = readInt("Vis");
  KaraOK = readInt("KaraOK");
  LrcTraditional = readInt("LrcTraditional");
  KeepTagCase = LeadingInt(IniRead("Setting", "KeepTagCase", QStringLiteral("1")));
  ShowTranslation = LeadingInt(IniRead("Setting", "ShowTranslation", QStringLiteral("1")));
  IndexEQ = readInt("IndexEQ");
  FolderPath = IniRead("Setting", "FolderPath", QString());
  ReplayGain = readInt("ReplayGain");
  ReplayGainPreamp =
      std::clamp(LeadingNumber(IniRead("Setting", "ReplayGainPreamp", QString())), -20.0, 20.0);
  OutputDevice = IniRead("Setting", "OutputDevice", QString());
  Resume = readInt("Resume");
  QString cp = IniRead("Setting", "CodePage", QString()).trimmed();
  if (cp.isEmpty())
    CodePage = QStringLiteral("CP950");
  else if (cp.front().isDigit())
    CodePage = QStringLiteral("CP") + cp;
  else
    CodePage = cp;
}

void Startup(const QString& executablePath) { StartupInFolder(QFileInfo(executablePath).absolutePath()); }

void StartupInFolder(const QString& settingsFolder) {
  ProgramFolder = settingsFolder;
  QDir::setCurrent(ProgramFolder);
  IniPath = ProgramFolder + QStringLiteral("/Setting.ini");
  LoadSettings();
}

}  // namespace ModSetting
