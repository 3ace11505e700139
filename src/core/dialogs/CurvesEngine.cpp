#include "dialogs/CurvesEngine.h"
