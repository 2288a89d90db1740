#pragma once
#include "utilities/Format.h"
