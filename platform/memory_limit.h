// The address-space limit the show runs under (ulimit -v, RLIMIT_AS), so
// that a limit too small for the GL driver is told plainly up front: below
// it the software renderer fails inside the driver (an X protocol error, a
// double free, an LLVM abort), where the show can neither catch nor name
// the failure. Shared by every platform backend.
#pragma once

#include <cstdint>

// The soft address-space limit in bytes; 0 when there is none.
uint64_t platformAddressSpaceLimit();
