// File names as bytes: every name comes back exactly through its in-memory form, through that
// form kept as UTF-8 (the database, the settings, the socket) and through its file: address;
// the shown name is made without fault whatever the bytes.
#include <cstdint>
#include <cstdlib>

#include "platform/RawName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString name = RawName::FromBytes(raw);
  if (RawName::ToBytes(name) != raw) std::abort();
  if (RawName::ToBytes(QString::fromUtf8(name.toUtf8())) != raw) std::abort();
  (void)RawName::Shown(name);
  // A path without NUL, as the kernel holds it, through its address.
  if (!raw.contains('\0')) {
    const QString path = QStringLiteral("/") + name;
    if (RawName::ToBytes(RawName::FromFileUrl(RawName::FileUrl(path))) != RawName::ToBytes(path))
      std::abort();
  }
  return 0;
}
