#include "planning/command.h"
