#include "planning/export.h"
