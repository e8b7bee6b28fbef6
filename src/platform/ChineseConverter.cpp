#include "platform/ChineseConverter.h"

#include <opencc/opencc.h>

#include <cstdio>

ChineseConverter::ChineseConverter(Kind kind) {
  const char* config = "s2twp.json";
  switch (kind) {
    case SimplifiedToTaiwan:
      config = "s2twp.json";
      break;
  }
  opencc_t handle = opencc_open(config);
  if (handle == reinterpret_cast<opencc_t>(-1)) {
    std::fprintf(stderr, "cannot open OpenCC's %s: %s\n", config, opencc_error());
    return;
  }
  m_handle = handle;
}

ChineseConverter::~ChineseConverter() {
  if (m_handle) opencc_close(static_cast<opencc_t>(m_handle));
}

QString ChineseConverter::Convert(const QString& text) const {
  if (!m_handle || text.isEmpty()) return text;
  const QByteArray in = text.toUtf8();
  char* out = opencc_convert_utf8(static_cast<opencc_t>(m_handle), in.constData(), size_t(in.size()));
  if (!out) return text;
  const QString converted = QString::fromUtf8(out);
  opencc_convert_utf8_free(out);
  return converted;
}
