#include "app/SaveName.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace SaveName {

QString CleanFileName(const QString& name) {
  static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|]"));
  QString out = name;
  return out.replace(bad, QStringLiteral("_"));
}

QString FilterExtension(const QString& pattern) {
  const qsizetype dot = pattern.indexOf(u'.');
  return dot < 0 ? QString() : pattern.mid(dot);
}

QString WithExtension(const QString& path, const QString& extension) {
  if (extension.isEmpty() || path.endsWith(extension, Qt::CaseInsensitive)) return path;
  return path + extension;
}

QString FilterPattern(const QString& filter, int index) {
  const QStringList parts = filter.split(u'|');
  const qsizetype at = 2 * qsizetype(index) - 1;
  return index >= 1 && at < parts.size() ? parts[at] : QString();
}

QString ReplaceQuestion(const QString& path) {
  return QCoreApplication::translate("SaveName", "%1 檔案已存在，要覆蓋它嗎？")
      .arg(QFileInfo(path).completeBaseName());
}

}  // namespace SaveName
