// Placeholder resource table until the data is embedded.
#include "data/resource.h"

const EmbeddedResource kEmbeddedResources[] = {{"", nullptr, 0}};
const size_t kEmbeddedResourceCount = 0;
