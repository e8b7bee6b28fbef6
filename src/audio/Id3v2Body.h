#pragma once
// The body of an ID3v2 tag as the readers of tags take it in, with every text frame (title,
// artist, comment, lyrics) of more than kMaxTextFrameBytes left out: passed over on disk and never
// read. No person's text is that long, and 16 MB of it read and decoded by each of the several
// readers of a song's tags held the window up for a second.

#include <QByteArray>
#include <functional>

namespace Id3v2Body {

constexpr qint64 kMaxTextFrameBytes = 1 << 20;

// The frames whose contents are decoded as text (frame names of ID3v2.3 and 2.4).
bool IsTextFrame(const QByteArray& id);

// `header`: the tag's first 10 bytes; `readAt(offset, n)`: up to n bytes of the file from offset.
// The tag's body (from bodyOffset, its size as the header gives it) with the long text frames left
// out. A tag that cannot hold such a frame, or one whose frames cannot be walked without decoding
// it (unsynchronised, with an extended header, an older version, a frame that is no frame), is read
// whole, as it is.
QByteArray Read(const QByteArray& header, qint64 bodyOffset,
                const std::function<QByteArray(qint64 offset, qint64 n)>& readAt);

// The body size the header gives; -1 when `header` is not an ID3v2 header.
qint64 BodySize(const QByteArray& header);

}  // namespace Id3v2Body
