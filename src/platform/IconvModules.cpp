#include "platform/IconvModules.h"

#include "platform/EncodingDetector.h"
#include "platform/IconvDecoder.h"
#include "platform/LegacyEncoding.h"

IconvModules::IconvModules() {
  for (LegacyEncoding e : kLegacyEncodings) {
    m_held.push_back(std::make_unique<IconvDecoder>(LegacyEncodings::IconvName(e)));
    if (const char* core = EncodingDetector::CoreCodePage(e))
      m_held.push_back(std::make_unique<IconvDecoder>(core));
  }
}

IconvModules::~IconvModules() = default;
