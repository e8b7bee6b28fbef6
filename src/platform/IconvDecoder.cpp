#include "platform/IconvDecoder.h"

#include <iconv.h>

#include <cerrno>

namespace {

iconv_t Handle(void* cd) { return static_cast<iconv_t>(cd); }
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

}  // namespace

IconvDecoder::IconvDecoder(const char* codePage) : m_cd(iconv_open("UTF-16LE", codePage)) {}

IconvDecoder::~IconvDecoder() {
  if (isValid()) iconv_close(Handle(m_cd));
}

bool IconvDecoder::isValid() const { return Handle(m_cd) != kNoHandle; }

QString IconvDecoder::Decode(QByteArrayView bytes, int* unreadable) {
  if (unreadable) *unreadable = 0;
  if (!isValid()) return QString();
  iconv(Handle(m_cd), nullptr, nullptr, nullptr, nullptr);
  QString out;
  out.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = size_t(bytes.size());
  char16_t buffer[1024];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof(buffer);
    const size_t r = iconv(Handle(m_cd), &in, &inLeft, &outPtr, &outLeft);
    out.append(reinterpret_cast<const QChar*>(buffer), qsizetype((sizeof(buffer) - outLeft) / 2));
    if (r == size_t(-1) && errno != E2BIG) {
      out.append(QChar(0xFFFD));
      if (unreadable) ++*unreadable;
      ++in;
      --inLeft;
      iconv(Handle(m_cd), nullptr, nullptr, nullptr, nullptr);
    }
  }
  // A stateful code page (Big5-HKSCS composes some pairs) may still hold a character.
  char* outPtr = reinterpret_cast<char*>(buffer);
  size_t outLeft = sizeof(buffer);
  iconv(Handle(m_cd), nullptr, nullptr, &outPtr, &outLeft);
  out.append(reinterpret_cast<const QChar*>(buffer), qsizetype((sizeof(buffer) - outLeft) / 2));
  return out;
}
