// A module of this version, as the program's own are made.
#include "base/module.h"

namespace {

struct Answer {
  int value;
};

const Answer kAnswer{42};

}  // namespace

MORVANE_MODULE_EXPORT(kAnswer)
