#include "app/NowPlaying.h"

#include <QtEndian>

namespace NowPlaying {

QString MessageText(const Message& m) {
  const QString sep = QStringLiteral("\\0");
  QString s = sep + m.Category + sep + (m.Show ? QStringLiteral("1") : QStringLiteral("0")) + sep + m.Format +
              sep + m.Text1 + sep + m.Text2 + sep + m.Text3 + sep + m.Text4 + sep;
  s.append(QChar(0));
  return s;
}

QByteArray DataBlock(const Message& m) {
  const QString text = MessageText(m);
  QByteArray out(text.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) qToLittleEndian<quint16>(text[i].unicode(), out.data() + 2 * i);
  return out;
}

Message SongStarted(const QString& fullTitle) {
  Message m;
  m.Category = QStringLiteral("Music");
  m.Show = true;
  m.Format = QStringLiteral("{1}{0}");
  m.Text2 = fullTitle;
  return m;
}

Message Stopped() {
  Message m;
  m.Category = QStringLiteral("Music");
  m.Show = false;
  m.Format = QStringLiteral("{0} - {1}");
  return m;
}

}  // namespace NowPlaying
