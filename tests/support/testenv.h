#pragma once

// Every test program runs in a fixed locale, offscreen, with its own runtime
// folder and a data home inside the build folder, so no test depends on the
// caller's environment or touches the real home. Called first thing in main().
void SetUpTestEnvironment();
