/*
 * Looks embedded resources up by exact name, first match winning, and copies their bytes into the
 * caller's buffer.
 */
#include "data/resource.h"

#include <cstring>

const EmbeddedResource* findResource(std::string_view name) {
  for (size_t i = 0; i < kEmbeddedResourceCount; ++i)
    if (name == kEmbeddedResources[i].name) return &kEmbeddedResources[i];
  return nullptr;
}

bool loadResource(std::string name, std::vector<uint8_t>& buffer) {
  const EmbeddedResource* resource = findResource(name);
  const size_t size = resource != nullptr ? resource->size : 0;
  buffer.resize(size);
  // An unknown name and an empty resource both end here, the buffer already emptied of old
  // contents.
  if (size == 0) return false;
  std::memcpy(buffer.data(), resource->data, size);
  return true;
}
