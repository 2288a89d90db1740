// A screen using what lies below it.
#include "app/App.h"
#include "machine/Machine.h"
#include "scenes/Down.h"
#include <vector>
