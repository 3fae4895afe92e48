#include "data/edge_animation.h"

EdgeAnimation edgeAnimations[kSceneCount];

void EdgeAnimation::reset() { *this = EdgeAnimation{}; }

void EdgeAnimation::buildFrameIndex() {}
