#include "audio/BoundedFrameFactory.h"

#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/mpegfile.h>

#include <memory>
#include <mutex>

namespace {

// The frames whose contents TagLib decodes as text.
bool IsTextFrame(const TagLib::ByteVector& id) {
  return id.startsWith("T") || id == "COMM" || id == "USLT" || id == "SYLT";
}

// The lower-case extension of the stream's name, as FileRef picks a type by it.
TagLib::String ExtensionOf(TagLib::IOStream* stream) {
  const TagLib::String name(stream->name());
  const int dot = name.rfind(".");
  return dot < 0 ? TagLib::String() : name.substr(unsigned(dot) + 1).upper();
}

class BoundedResolver : public TagLib::FileRef::StreamTypeResolver {
 public:
  explicit BoundedResolver(TagLib::ID3v2::FrameFactory* factory) : m_factory(factory) {}
  TagLib::File* createFile(TagLib::FileName, bool, TagLib::AudioProperties::ReadStyle) const override {
    return nullptr;  // files by name go through TagLib's own resolution
  }
  TagLib::File* createFileFromStream(TagLib::IOStream* stream, bool readAudioProperties,
                                     TagLib::AudioProperties::ReadStyle style) const override {
    const TagLib::String ext = ExtensionOf(stream);
    std::unique_ptr<TagLib::File> file;
    if (ext == "MP3" || ext == "MP2" || ext == "MP1" || ext == "MPGA")
      file = std::make_unique<TagLib::MPEG::File>(stream, m_factory, readAudioProperties, style);
    else if (ext == "FLAC")
      file = std::make_unique<TagLib::FLAC::File>(stream, m_factory, readAudioProperties, style);
    // Anything else, or a file its name misnames, is left to TagLib's own detection.
    return file && file->isValid() ? file.release() : nullptr;
  }

 private:
  TagLib::ID3v2::FrameFactory* m_factory;
};

}  // namespace

bool BoundedFrameFactory::updateFrame(FrameHeader header) const {
  // First the renaming of older versions' frames, so that the names below are the current ones.
  if (!FrameFactory::updateFrame(header)) return false;
  return !(IsTextFrame(header->frameID()) && header->frameSize() > kMaxTextFrameBytes);
}

void BoundedFrameFactory::Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    static BoundedFrameFactory factory;
    static BoundedResolver resolver(&factory);
    TagLib::FileRef::addFileTypeResolver(&resolver);
  });
}
