// Not built yet.
#include "kit/backend.h"

KitBackend* KitMakeSdlBackend() { return nullptr; }
