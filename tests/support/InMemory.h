#pragma once
// The in-memory storage under this process's preferences and data folder while it lives.
#include "store/Store.h"
#include "support/MemoryStorage.h"

struct InMemory {
  InMemory() { store::useStorage(&storage); }
  ~InMemory() { store::useStorage(nullptr); }
  InMemory(const InMemory&) = delete;
  InMemory& operator=(const InMemory&) = delete;

  MemoryStorage storage;
};
