// The program: the application's windows showing the welcome screen and the device view.
#include "frm_MainForm.h"
#include "pd_viewassembly.h"
#include "rvdesk_app.h"

int main(int argc, char** argv)
{
    return RunRvdesk(argc, argv, {WelcomeViewClass(), DeviceViewClass()});
}
