#pragma once
// The rules every window of the application follows, put in place once, right after the
// application object and before the first window: the program's start calls it, and so does
// every GUI test that checks such a rule, so that a rule the start loses fails those tests.
// Today it holds the wheel rule (pd_wheelguard.h). Calling it again does nothing more.
void SetUpApplicationUi();
