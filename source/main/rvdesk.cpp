#include "rvdesk_app.h"

int main(int argc, char** argv)
{
    return RunRvdesk(argc, argv);
}
