// Compiled with the views' library's include folders, never built with the rest: a view's own
// header is found, the main window's is not (the build test expects exactly that failure).
#include "frm_SelectRV5.h"

#include "frm_MainForm.h"
