// Compiled with the views' library's include folders, never built with the rest: a view's own
// header is found, the program's assembly is not (the build test expects exactly that failure).
#include "frm_SelectRV5.h"

#include "pd_viewassembly.h"
