#pragma once
// A call taken from a library opened with dlopen, for the sound libraries loaded at the first sound.

#include <dlfcn.h>

template <typename F>
bool TakeSymbol(void* lib, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(lib, name));
  return slot != nullptr;
}
