#include "app/actions.h"
#include "store/notes.h"
