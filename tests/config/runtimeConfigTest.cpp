#include "support/testSupport.h"
