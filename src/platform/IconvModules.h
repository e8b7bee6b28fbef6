#pragma once
// Keeps the system's conversion modules of every legacy encoding loaded while it lives. glibc
// loads a code page's module when a conversion opens and unloads it soon after the last one
// closes; the encoding detector opens ten conversions for each text, which would otherwise load
// and unload those modules every time (most of a legacy tag's read). Made once in main, beside
// the other objects of the program's lifetime; without one, conversions work the same, slower.

#include <memory>
#include <vector>

class IconvDecoder;

class IconvModules {
 public:
  IconvModules();
  ~IconvModules();
  IconvModules(const IconvModules&) = delete;
  IconvModules& operator=(const IconvModules&) = delete;

 private:
  std::vector<std::unique_ptr<IconvDecoder>> m_held;
};
