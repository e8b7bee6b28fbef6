#pragma once
// Five-minute songs of the sizes a collection holds, made once per run with ffmpeg: MP3 at 320 kbps
// with and without the encoder's info frame, VBR with a Xing frame and with a VBRI frame, FLAC,
// Ogg Vorbis, Opus and M4A. Tagged as ffmpeg tags them (ID3v2, Vorbis comments, MP4 atoms).

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>

#include "audio/Mpg123Decoder.h"

class RealSizeSongs {
 public:
  struct Song {
    QString kind;
    QString path;
  };

  // Empty when ffmpeg or one of its encoders is missing.
  const QList<Song>& Songs() {
    if (m_made) return m_songs;
    m_made = true;
    const QString wav = m_dir.filePath(QStringLiteral("source.wav"));
    if (!Ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=300", "-f", "lavfi", "-i", "anoisesrc=d=300:a=0.2:c=pink",
                 "-filter_complex", "[0][1]amix=2,aformat=sample_rates=44100:channel_layouts=stereo", "-c:a",
                 "pcm_s16le", wav}))
      return m_songs;
    const QStringList tags{"-metadata",     "title=Song", "-metadata",
                           "artist=Singer", "-metadata",  "album=Album"};
    const struct {
      const char* kind;
      const char* file;
      QStringList codec;
    } kinds[] = {
        {"mp3-cbr-info", "cbr-info.mp3", {"-c:a", "libmp3lame", "-b:a", "320k"}},
        {"mp3-cbr-plain", "cbr-plain.mp3", {"-c:a", "libmp3lame", "-b:a", "320k", "-write_xing", "0"}},
        {"mp3-vbr-xing", "vbr-xing.mp3", {"-c:a", "libmp3lame", "-q:a", "0"}},
        {"mp3-vbr-plain", "vbr-plain.mp3", {"-c:a", "libmp3lame", "-q:a", "0", "-write_xing", "0"}},
        {"flac", "song.flac", {"-c:a", "flac"}},
        {"ogg", "song.ogg", {"-c:a", "libvorbis", "-q:a", "6"}},
        {"opus", "song.opus", {"-c:a", "libopus", "-b:a", "160k"}},
        {"m4a", "song.m4a", {"-c:a", "aac", "-b:a", "256k"}},
    };
    QList<Song> made;
    for (const auto& k : kinds) {
      const QString path = m_dir.filePath(QString::fromLatin1(k.file));
      if (!Ffmpeg(QStringList{"-i", wav} + tags + k.codec + QStringList{path})) return m_songs;
      if (QString::fromLatin1(k.kind) != QStringLiteral("mp3-vbr-plain")) made.push_back({k.kind, path});
    }
    const QString vbri = m_dir.filePath(QStringLiteral("vbr-vbri.mp3"));
    if (!WithVbriFrame(m_dir.filePath(QStringLiteral("vbr-plain.mp3")), vbri)) return m_songs;
    made.insert(3, {QStringLiteral("mp3-vbr-vbri"), vbri});
    QFile::remove(wav);
    m_songs = made;
    return m_songs;
  }

 private:
  static bool Ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }

  // A VBR stream headed by the VBRI frame that Fraunhofer's encoders write: MPEG-1 layer III at
  // 128 kbps, the header 32 bytes into it, counting the frames and the bytes that follow.
  static bool WithVbriFrame(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray all = in.readAll();
    const auto* p = reinterpret_cast<const unsigned char*>(all.constData());
    qsizetype start = 0;
    if (all.startsWith("ID3")) start = 10 + ((p[6] << 21) | (p[7] << 14) | (p[8] << 7) | p[9]);
    DecoderPtr d = Mpg123Decoder::Open(from, all.left(1 << 17), all.size(), false);
    if (!d) return false;
    const std::uint32_t frames = std::uint32_t(d->LengthFrames() / 1152);
    const qsizetype end = all.size() - (all.mid(all.size() - 128, 3) == "TAG" ? 128 : 0);
    constexpr int kFrameBytes = 417;
    QByteArray frame(kFrameBytes, '\0');
    auto* f = reinterpret_cast<unsigned char*>(frame.data());
    f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90, f[3] = 0x00;
    std::memcpy(f + 36, "VBRI", 4);
    qToBigEndian<quint16>(1, f + 40);     // version
    qToBigEndian<quint16>(1104, f + 42);  // delay
    qToBigEndian<quint16>(75, f + 44);    // quality
    qToBigEndian<quint32>(quint32(end - start + kFrameBytes), f + 46);
    qToBigEndian<quint32>(frames, f + 50);
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(all.left(start) + frame + all.mid(start)) > 0;
  }

  QTemporaryDir m_dir;
  QList<Song> m_songs;
  bool m_made = false;
};
