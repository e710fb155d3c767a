#pragma once
// The program's entry: start-up in order, the message loop, shut-down in reverse.
int RunRvdesk(int argc, char** argv);
