// The address-space limit, read with getrlimit.
#include "platform/memory_limit.h"

#include <sys/resource.h>

uint64_t platformAddressSpaceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<uint64_t>(limit.rlim_cur);
}
