// The clock of the game's start figures: time since its process was
// created, so that a figure holds the platform's process start as well and
// another program's figures (the start floor benchmark's) compare with it.
#ifndef GAME_DEMO_PROCESS_CLOCK_H_
#define GAME_DEMO_PROCESS_CLOCK_H_

// Milliseconds since this process was created; -1 when the platform cannot
// say.
double MillisecondsSinceStart();

#endif  // GAME_DEMO_PROCESS_CLOCK_H_
