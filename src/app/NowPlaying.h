#pragma once
// The now-playing message for an instant-messenger client, as its copy-data block. No such
// client exists on this system, so the player builds the message and sends it nowhere.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace NowPlaying {

constexpr std::uint32_t CopyDataId = 0x547;  // dwData

struct Message {
  QString Category;
  bool Show = false;
  QString Format;
  QString Text1, Text2, Text3, Text4;
};

// "\0" is the two characters backslash and zero, not a NUL; the text ends in one real NUL.
QString MessageText(const Message& m);
// The data block: UTF-16LE of the text, the final NUL included (cbData = its size).
QByteArray DataBlock(const Message& m);

Message SongStarted(const QString& fullTitle);
Message Stopped();

}  // namespace NowPlaying
