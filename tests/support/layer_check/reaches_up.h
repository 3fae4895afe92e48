// A data-layer file that reaches up into the app layer: the layer check
// must refuse it. Never compiled.
#pragma once

#include "app/show_loop.h"
