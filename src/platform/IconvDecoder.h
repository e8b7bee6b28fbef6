#pragma once
// One iconv conversion from a code page to UTF-16, owned for its lifetime.

#include <QByteArrayView>
#include <QString>

class IconvDecoder {
 public:
  // isValid() is false when iconv does not know `codePage`.
  explicit IconvDecoder(const char* codePage);
  ~IconvDecoder();
  IconvDecoder(const IconvDecoder&) = delete;
  IconvDecoder& operator=(const IconvDecoder&) = delete;

  bool isValid() const;
  // The text of `bytes`. A byte sequence the code page cannot read becomes U+FFFD, counts in
  // `*unreadable` (when given) and the conversion goes on with the next byte.
  QString Decode(QByteArrayView bytes, int* unreadable = nullptr);

 private:
  void* m_cd;  // iconv_t
};
