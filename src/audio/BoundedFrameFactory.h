#pragma once
// TagLib's reading of ID3v2 tags with a bound on text: a text frame (title, artist, comment,
// lyrics) of more than kMaxTextFrameBytes is kept as an unread frame instead of being decoded.
// No person's text is that long, and decoding 16 MB of it took every one of the several readers
// of a song's tags a quarter of a second; pictures and other binary frames are read as ever.

#include <taglib/id3v2framefactory.h>

class BoundedFrameFactory : public TagLib::ID3v2::FrameFactory {
 public:
  static constexpr unsigned int kMaxTextFrameBytes = 1u << 20;

  // Makes every TagLib read of an MPEG or FLAC stream use the bounded factory. Once for the
  // process: TagLib keeps its file type resolvers for as long as it runs. Safe to call again.
  static void Install();

 protected:
  // TagLib names the frame header a protected class of Frame: its type is taken from the hook's.
  template <typename>
  struct ArgumentOf;
  template <typename Class, typename Argument>
  struct ArgumentOf<bool (Class::*)(Argument) const> {
    using Type = Argument;
  };
  using FrameHeader = ArgumentOf<decltype(&BoundedFrameFactory::updateFrame)>::Type;

  bool updateFrame(FrameHeader header) const override;
};
