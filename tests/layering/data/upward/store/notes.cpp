#include "app/actions.h"
