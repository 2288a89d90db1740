#pragma once
// A helper that reaches up into the machine.
#include "machine/Machine.h"
